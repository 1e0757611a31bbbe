// The shared window-class helper under Wine: a class registered twice is still registered,
// and the procedure it binds gives each window's messages to that window's object from
// WM_NCCREATE to WM_NCDESTROY and never after.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/win32/base/Win32WindowClass.h"

namespace k3 {
namespace {

constexpr wchar_t kTestClass[] = L"K3WindowClassTest";

// Writes down what reaches it and what it sees bound to its window at that moment.
struct Recorder {
  LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    messages.push_back(message);
    if (message == WM_NCDESTROY) boundAtNcDestroy = boundObject<Recorder>(hwnd);
    if (message == WM_CREATE) boundAtCreate = boundObject<Recorder>(hwnd);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  std::vector<UINT> messages;
  Recorder* boundAtCreate = nullptr;
  Recorder* boundAtNcDestroy = reinterpret_cast<Recorder*>(1);
};

// Deletes itself when its window goes, as windows that own their object do.
struct SelfDeleting {
  explicit SelfDeleting(bool& deleted) : deleted_(deleted) {}
  ~SelfDeleting() { deleted_ = true; }
  LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) delete this;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  bool& deleted_;
};

HWND createTestWindow(const wchar_t* className, void* object) {
  return ::CreateWindowExW(0, className, L"test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           ::GetModuleHandleW(nullptr), object);
}

std::size_t countOf(const std::vector<UINT>& messages, UINT message) {
  std::size_t count = 0;
  for (UINT each : messages) count += each == message ? 1 : 0;
  return count;
}

TEST(Win32WindowClassTest, RegisteringAClassAgainSucceeds) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const WNDPROC procedure = &boundWindowProc<Recorder, &Recorder::handleMessage>;
  EXPECT_TRUE(registerWindowClass(instance, kTestClass, procedure, {::LoadCursorW(nullptr, IDC_ARROW)}));
  EXPECT_TRUE(registerWindowClass(instance, kTestClass, procedure));
}

TEST(Win32WindowClassTest, TheObjectGetsEveryMessageFromNcCreateToNcDestroy) {
  ASSERT_TRUE(registerWindowClass(::GetModuleHandleW(nullptr), kTestClass,
                                  &boundWindowProc<Recorder, &Recorder::handleMessage>));
  Recorder recorder;
  const HWND hwnd = createTestWindow(kTestClass, &recorder);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_FALSE(recorder.messages.empty());
  EXPECT_EQ(recorder.messages.front(), static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(recorder.boundAtCreate, &recorder);
  EXPECT_EQ(boundObject<Recorder>(hwnd), &recorder);

  ::SendMessageW(hwnd, WM_USER + 7, 0, 0);
  EXPECT_EQ(countOf(recorder.messages, WM_USER + 7), 1u);

  ASSERT_TRUE(::DestroyWindow(hwnd));
  EXPECT_EQ(recorder.messages.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(countOf(recorder.messages, WM_DESTROY), 1u);
  // Unbound before its handler ran, so nothing after can reach the object.
  EXPECT_EQ(recorder.boundAtNcDestroy, nullptr);
}

TEST(Win32WindowClassTest, AWindowWithoutAnObjectGetsTheDefaultHandling) {
  ASSERT_TRUE(registerWindowClass(::GetModuleHandleW(nullptr), kTestClass,
                                  &boundWindowProc<Recorder, &Recorder::handleMessage>));
  const HWND hwnd = createTestWindow(kTestClass, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(boundObject<Recorder>(hwnd), nullptr);
  ::SetWindowTextW(hwnd, L"still works");
  wchar_t text[32] = {};
  ::GetWindowTextW(hwnd, text, 32);
  EXPECT_STREQ(text, L"still works");
  EXPECT_TRUE(::DestroyWindow(hwnd));
}

TEST(Win32WindowClassTest, AnObjectMayDeleteItselfAtNcDestroy) {
  constexpr wchar_t kOwningClass[] = L"K3WindowClassTestOwning";
  ASSERT_TRUE(registerWindowClass(::GetModuleHandleW(nullptr), kOwningClass,
                                  &boundWindowProc<SelfDeleting, &SelfDeleting::handleMessage>));
  bool deleted = false;
  const HWND hwnd = createTestWindow(kOwningClass, new SelfDeleting(deleted));
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(deleted);
  ASSERT_TRUE(::DestroyWindow(hwnd));
  EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace k3
