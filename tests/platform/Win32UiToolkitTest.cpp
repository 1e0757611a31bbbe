// The window events and the message loop of the real Win32 toolkit (needs a display).
#include <gtest/gtest.h>

#include <string>

#include "core/text/GbkLiteral.h"
#include "platform/win32/Win32UiToolkit.h"

namespace k3 {
namespace {

std::u16string captionOf(HWND window) {
  wchar_t text[256];
  const int length = ::GetWindowTextW(window, text, 256);
  return std::u16string(text, text + length);
}

struct EventCounts {
  int create = 0;
  int firstActivate = 0;
  int closeRequest = 0;
  int destroy = 0;
};

WindowEvents counting(EventCounts& counts) {
  return WindowEvents{
      .onCreate = [&counts] { ++counts.create; },
      .onFirstActivate = [&counts] { ++counts.firstActivate; },
      .onCloseRequest = [&counts] { ++counts.closeRequest; },
      .onDestroy = [&counts] { ++counts.destroy; },
  };
}

class Win32UiToolkitTest : public ::testing::Test {
 protected:
  ~Win32UiToolkitTest() override {
    // Leave no quit message behind for the next test.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  Win32UiToolkit ui{::GetModuleHandleW(nullptr)};
};

TEST_F(Win32UiToolkitTest, LoadingCreatesAVisibleCentredWindowWithTheChineseCaption) {
  EventCounts counts;
  int createdBeforeReturn = -1;
  WindowEvents events = counting(counts);
  events.onCreate = [&] { createdBeforeReturn = ++counts.create; };

  const WindowId id = ui.loadWindow("曜衡江苏快3全能版"_gbk, events);
  const HWND window = ui.windowHandle(id);

  ASSERT_NE(window, nullptr);
  EXPECT_EQ(createdBeforeReturn, 1);
  EXPECT_EQ(captionOf(window), u"曜衡江苏快3全能版");
  EXPECT_TRUE(::IsWindowVisible(window));
  RECT place{};
  ::GetWindowRect(window, &place);
  EXPECT_EQ(place.right - place.left, 800);
  EXPECT_EQ(place.bottom - place.top, 600);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR(place.left - work.left, work.right - place.right, 1);
  EXPECT_NEAR(place.top - work.top, work.bottom - place.bottom, 1);
}

TEST_F(Win32UiToolkitTest, FirstActivationIsReportedOncePerWindow) {
  EventCounts first, second;
  const HWND one = ui.windowHandle(ui.loadWindow("one", counting(first)));
  const HWND two = ui.windowHandle(ui.loadWindow("two", counting(second)));
  ::SetActiveWindow(one);
  ::SetActiveWindow(two);
  ::SetActiveWindow(one);
  ui.pumpPendingEvents();

  EXPECT_EQ(first.firstActivate, 1);
  EXPECT_EQ(second.firstActivate, 1);
}

TEST_F(Win32UiToolkitTest, ACloseRequestLeavesTheWindowToItsHandler) {
  EventCounts counts;
  const WindowId id = ui.loadWindow("window", counting(counts));
  const HWND window = ui.windowHandle(id);

  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(counts.closeRequest, 1);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_EQ(counts.destroy, 0);

  ::DestroyWindow(window);
  EXPECT_EQ(counts.destroy, 1);
  EXPECT_EQ(ui.windowHandle(id), nullptr);
}

TEST_F(Win32UiToolkitTest, WithoutACloseHandlerTheWindowCloses) {
  EventCounts counts;
  WindowEvents events = counting(counts);
  events.onCloseRequest = nullptr;
  const WindowId id = ui.loadWindow("window", events);
  const HWND window = ui.windowHandle(id);

  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(counts.destroy, 1);
}

TEST_F(Win32UiToolkitTest, TheMessageLoopEndsWhenTheLastWindowIsGone) {
  EventCounts counts;
  WindowId id = 0;
  WindowEvents events = counting(counts);
  // The handler destroys the window its own events belong to.
  events.onCloseRequest = [&] {
    ++counts.closeRequest;
    ::DestroyWindow(ui.windowHandle(id));
  };
  id = ui.loadWindow("window", events);
  ::PostMessageW(ui.windowHandle(id), WM_CLOSE, 0, 0);

  ui.runMessageLoop();

  EXPECT_EQ(counts.closeRequest, 1);
  EXPECT_EQ(counts.destroy, 1);
}

TEST_F(Win32UiToolkitTest, PumpingRunsWaitingEventsAndLeavesAQuitToTheLoop) {
  EventCounts counts;
  const HWND window = ui.windowHandle(ui.loadWindow("window", counting(counts)));
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  ::PostQuitMessage(7);

  ui.pumpPendingEvents();

  EXPECT_EQ(counts.closeRequest, 1);
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(Win32UiToolkitTest, ClosingTheToolkitRunsNoHandlers) {
  EventCounts counts;
  {
    Win32UiToolkit own{::GetModuleHandleW(nullptr)};
    own.loadWindow("window", counting(counts));
  }
  EXPECT_EQ(counts.destroy, 0);
}

}  // namespace
}  // namespace k3
