// The desktop of the group send on Windows (needs a display): other windows found by class
// and title, the foreground and synthesised keys, the whole clipboard borrowed and given back,
// and a canvas taken as a picture and put on the clipboard as a bitmap.
#include <gtest/gtest.h>
#include <windows.h>
// DROPFILES and DragQueryFileW need the Windows types first.
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/clipboard/Win32BmpFile.h"
#include "platform/win32/desktop/Win32DesktopWindows.h"
#include "platform/win32/ui/Win32UiToolkit.h"
#include "text/AsciiCase.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

constexpr wchar_t kQqClass[] = L"TXGuiFoundation";

// A stand-in for a messenger's chat window: the messenger's class, a title and an input box.
class TestChatWindow {
 public:
  explicit TestChatWindow(const wchar_t* title) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kQqClass;
    ::RegisterClassExW(&windowClass);  // already there for the second window: fine
    hwnd_ = ::CreateWindowExW(0, kQqClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    input_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 280, 150, hwnd_, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  }
  ~TestChatWindow() { close(); }
  TestChatWindow(const TestChatWindow&) = delete;
  TestChatWindow& operator=(const TestChatWindow&) = delete;

  void close() {
    if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  }
  HWND hwnd() const { return hwnd_; }
  HWND input() const { return input_; }
  std::wstring inputText() const {
    wchar_t text[256];
    const int length = ::GetWindowTextW(input_, text, 256);
    return std::wstring(text, length > 0 ? static_cast<std::size_t>(length) : 0);
  }

 private:
  HWND hwnd_ = nullptr;
  HWND input_ = nullptr;
};

void pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  while (!done() && ::GetTickCount64() < deadline) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

bool openClipboard() {
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (::OpenClipboard(nullptr)) return true;
    ::Sleep(25);
  }
  return false;
}

HGLOBAL blockOf(const void* bytes, std::size_t size) {
  const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(::GlobalLock(block), bytes, size);
  ::GlobalUnlock(block);
  return block;
}

std::vector<std::uint8_t> bytesOf(HANDLE block) {
  const auto* memory = static_cast<const std::uint8_t*>(::GlobalLock(block));
  std::vector<std::uint8_t> bytes(memory, memory + ::GlobalSize(block));
  ::GlobalUnlock(block);
  return bytes;
}

// The pixels of a bitmap as 32-bit values, top row first.
std::vector<std::uint32_t> pixelsOf(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  const HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

const std::vector<std::uint32_t> kPattern{0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000,
                                          0x808080, 0xABCDEF, 0x010203, 0xFEDCBA, 0x00FFFF, 0xFF00FF};

HBITMAP patternBitmap() {
  const HDC screen = ::GetDC(nullptr);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 4, 3);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = -3;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ::SetDIBits(screen, bitmap, 0, 3, kPattern.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

// A file list as the shell puts it on the clipboard.
std::vector<std::uint8_t> fileList(const std::wstring& path) {
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::vector<std::uint8_t> bytes(sizeof header + (path.size() + 2) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, path.c_str(), path.size() * sizeof(wchar_t));
  return bytes;
}

TEST(Win32DesktopWindowsTest, AMessengerWindowIsFoundByClassAndTitleUntilItCloses) {
  Win32DesktopWindows desktop;
  TestChatWindow chat(L"快3交流群");
  const WindowHandle handle = toWindowHandle(chat.hwnd());
  EXPECT_EQ(toHwnd(handle), chat.hwnd());

  int found = 0;
  for (const TopLevelWindow& window : desktop.topLevelWindows()) {
    if (window.handle != handle) continue;
    ++found;
    EXPECT_EQ(window.className, "TXGuiFoundation");
    EXPECT_EQ(window.title, u"快3交流群");
    // The owning program is this test, named as its file is.
    EXPECT_TRUE(equalsIgnoringCase(window.processName, K3_TEST_EXE_NAME)) << window.processName;
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.toolWindow);
  }
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(desktop.isWindow(handle));
  // A character GBK lacks is read as it is, not as '?'.
  ::SetWindowTextW(chat.hwnd(), L"快3交流群（改名）\U0001F600");
  EXPECT_EQ(desktop.windowTitle(handle), u"快3交流群（改名）\U0001F600");

  // Hidden, and a tool window: both are told.
  const HWND tool = ::CreateWindowExW(WS_EX_TOOLWINDOW, kQqClass, L"工具", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(tool, nullptr);
  found = 0;
  for (const TopLevelWindow& window : desktop.topLevelWindows()) {
    if (window.handle != toWindowHandle(tool)) continue;
    ++found;
    EXPECT_FALSE(window.visible);
    EXPECT_TRUE(window.toolWindow);
  }
  EXPECT_EQ(found, 1);
  ::DestroyWindow(tool);

  chat.close();
  EXPECT_FALSE(desktop.isWindow(handle));
  EXPECT_EQ(desktop.windowTitle(handle), u"");
  EXPECT_FALSE(desktop.isWindow(0));
  for (const TopLevelWindow& window : desktop.topLevelWindows()) EXPECT_NE(window.handle, handle);
}

TEST(Win32DesktopWindowsTest, KeysPasteIntoTheFocusedBoxOfTheForegroundWindow) {
  Win32DesktopWindows desktop;
  TestChatWindow chat(L"键盘测试群");
  ASSERT_TRUE(desktop.setClipboardText("粘贴的计划"_gbk));
  ASSERT_TRUE(desktop.setForeground(toWindowHandle(chat.hwnd())));
  EXPECT_EQ(desktop.foregroundWindow(), toWindowHandle(chat.hwnd()));
  ::SetFocus(chat.input());
  EXPECT_EQ(desktop.focusWindowOfForeground(), toWindowHandle(chat.input()));

  ASSERT_TRUE(desktop.sendKeys({{VK_CONTROL, true}, {'V', true}, {VK_CONTROL, false}, {'V', false}}));
  pumpUntil([&] { return !chat.inputText().empty(); }, 3000);
  EXPECT_EQ(chat.inputText(), L"粘贴的计划");
}

TEST(Win32DesktopWindowsTest, TheUsersWholeClipboardComesBackAfterItWasBorrowed) {
  Win32DesktopWindows desktop;
  const UINT privateFormat = ::RegisterClipboardFormatW(L"K3 test format");
  const std::vector<std::uint8_t> privateBytes{1, 2, 3, 4, 5, 6, 7, 8};
  const std::wstring text = L"用户复制的文字";
  const std::vector<std::uint8_t> files = fileList(L"C:\\users\\测试\\计划.txt");
  ASSERT_TRUE(openClipboard());
  ::EmptyClipboard();
  ::SetClipboardData(CF_UNICODETEXT, blockOf(text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
  ::SetClipboardData(CF_BITMAP, patternBitmap());
  ::SetClipboardData(CF_HDROP, blockOf(files.data(), files.size()));
  ::SetClipboardData(privateFormat, blockOf(privateBytes.data(), privateBytes.size()));
  ::CloseClipboard();

  const std::optional<ClipboardSnapshot> saved = desktop.saveClipboard();
  ASSERT_TRUE(saved);
  ASSERT_TRUE(desktop.setClipboardText("计划"_gbk));
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_HDROP));
  ASSERT_TRUE(desktop.restoreClipboard(*saved));

  EXPECT_EQ(desktop.clipboardText(), "用户复制的文字"_gbk);
  ASSERT_TRUE(openClipboard());
  const HANDLE bitmap = ::GetClipboardData(CF_BITMAP);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(pixelsOf(static_cast<HBITMAP>(bitmap), 4, 3), kPattern);
  const HANDLE drop = ::GetClipboardData(CF_HDROP);
  ASSERT_NE(drop, nullptr);
  wchar_t path[MAX_PATH] = {};
  EXPECT_EQ(::DragQueryFileW(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0), 1u);
  ::DragQueryFileW(static_cast<HDROP>(drop), 0, path, MAX_PATH);
  EXPECT_EQ(std::wstring(path), L"C:\\users\\测试\\计划.txt");
  const HANDLE own = ::GetClipboardData(privateFormat);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(bytesOf(own), privateBytes);
  ::CloseClipboard();
}

TEST(Win32DesktopWindowsTest, AnEmptyClipboardIsEmptyAgainAfterwards) {
  Win32DesktopWindows desktop;
  ASSERT_TRUE(openClipboard());
  ::EmptyClipboard();
  ::CloseClipboard();
  const std::optional<ClipboardSnapshot> saved = desktop.saveClipboard();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->formats.empty());
  ASSERT_TRUE(desktop.setClipboardText("计划"_gbk));
  ASSERT_TRUE(desktop.restoreClipboard(*saved));
  EXPECT_EQ(::CountClipboardFormats(), 0);
  EXPECT_EQ(desktop.clipboardText(), std::nullopt);
}

// Rows of a 24-bit bottom-up BMP file that hold anything but the background.
std::vector<bool> inkedRows(const PictureData& file, int width, int height) {
  BITMAPFILEHEADER header;
  std::memcpy(&header, file.data(), sizeof header);
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<bool> rows(height, false);
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* pixels = file.data() + header.bfOffBits + (height - 1 - row) * stride;
    for (int x = 0; x < width * 3; ++x) {
      if (pixels[x] != 0xFF) rows[row] = true;
    }
  }
  return rows;
}

TEST(Win32DesktopWindowsTest, AHiddenCanvasIsTakenAsAPictureAndPastedAsABitmap) {
  Win32UiToolkit ui(::GetModuleHandleW(nullptr));
  WindowHandlers handlers;
  const WindowId window = ui.loadWindow(groupSendWindowDesign(), handlers);
  const ControlRef canvas = ui.control(window, "画板1"_gbk);
  // Below the window's visible part, as the group send draws it.
  ui.setBounds(canvas, {376, 943, 777, 57});
  ui.clearCanvas(canvas);
  const PictureData blank = ui.canvasPicture(canvas);
  ui.drawCanvasLines(canvas, {"第一行：大"_gbk, "", "第三行 |*| 结束语"_gbk}, 19);
  const PictureData picture = ui.canvasPicture(canvas);

  ASSERT_GT(picture.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER info;
  std::memcpy(&info, picture.data() + sizeof(BITMAPFILEHEADER), sizeof info);
  EXPECT_EQ(info.biWidth, 777);
  EXPECT_EQ(info.biHeight, 57);
  const std::vector<bool> blankRows = inkedRows(blank, 777, 57);
  const std::vector<bool> rows = inkedRows(picture, 777, 57);
  const auto inkIn = [&rows](int first, int last) {
    for (int row = first; row <= last; ++row) {
      if (rows[row]) return true;
    }
    return false;
  };
  for (const bool inked : blankRows) EXPECT_FALSE(inked);
  EXPECT_TRUE(inkIn(0, 18));
  EXPECT_FALSE(inkIn(19, 37));  // the empty line
  EXPECT_TRUE(inkIn(38, 56));

  Win32DesktopWindows desktop;
  TestChatWindow chat(L"图片群");
  for (const WindowHandle owner : {WindowHandle{0}, toWindowHandle(chat.input())}) {
    ASSERT_TRUE(desktop.setClipboardPicture(picture, owner));
    ASSERT_TRUE(openClipboard());
    const HANDLE bitmap = ::GetClipboardData(CF_BITMAP);
    BITMAP shape{};
    ASSERT_NE(bitmap, nullptr);
    ::GetObjectW(bitmap, sizeof shape, &shape);
    EXPECT_EQ(shape.bmWidth, 777);
    EXPECT_EQ(shape.bmHeight, 57);
    ::CloseClipboard();
  }

  // What is not a picture is refused and leaves the clipboard alone.
  ASSERT_TRUE(desktop.setClipboardText("原来的"_gbk));
  PictureData truncated(picture.begin(), picture.begin() + 200);
  for (const PictureData& bad : {PictureData{}, PictureData{'B', 'M', 1, 2, 3}, truncated}) {
    EXPECT_FALSE(desktop.setClipboardPicture(bad, 0));
  }
  EXPECT_EQ(desktop.clipboardText(), "原来的"_gbk);
  ui.destroyWindow(window);
}

// Counts for the wait test.
LONG sentAnswered = 0;
LONG postedRun = 0;

LRESULT CALLBACK countingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    ::InterlockedIncrement(&sentAnswered);
    return 42;
  }
  if (message == WM_APP + 1) ::InterlockedIncrement(&postedRun);
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Asker {
  HWND window;
  DWORD_PTR answer = 0;
  BOOL answered = FALSE;
};

DWORD WINAPI askAfterAMoment(void* data) {
  auto* ask = static_cast<Asker*>(data);
  ::Sleep(50);
  ask->answered = ::SendMessageTimeoutW(ask->window, WM_APP, 0, 0, SMTO_BLOCK, 2000, &ask->answer) != 0;
  return 0;
}

// Another program asking this thread something (as a paste asks the clipboard's owner) gets
// its answer during a delivery's wait; the program's own queued events wait for the loop.
TEST(Win32DesktopWindowsTest, AWaitAnswersOtherThreadsButRunsNoQueuedEvent) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &countingWindowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"K3WaitTestWindow";
  ::RegisterClassExW(&windowClass);
  const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  ::PostMessageW(window, WM_APP + 1, 0, 0);

  Asker asker{window};
  const HANDLE thread = ::CreateThread(nullptr, 0, &askAfterAMoment, &asker, 0, nullptr);
  ASSERT_NE(thread, nullptr);

  Win32DesktopWindows desktop;
  desktop.wait(400);
  // The asker had its answer within the wait, not after it.
  EXPECT_EQ(::WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  ::WaitForSingleObject(thread, 5000);
  ::CloseHandle(thread);
  EXPECT_TRUE(asker.answered);
  EXPECT_EQ(asker.answer, 42u);
  EXPECT_EQ(sentAnswered, 1);
  EXPECT_EQ(postedRun, 0);

  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  EXPECT_EQ(postedRun, 1);
  ::DestroyWindow(window);
}

// A program reading the clipboard's text for a paste, on a thread of its own.  It opens the
// clipboard with its window, as the chat window's program does, or without one, as clipboard
// tools often do.
struct PasteReader {
  HWND opener = nullptr;
  UINT format = CF_UNICODETEXT;
  std::optional<std::wstring> got;  // the text, "<bitmap>" for a bitmap; nullopt: no data
};

DWORD WINAPI readClipboard(void* parameter) {
  auto* reader = static_cast<PasteReader*>(parameter);
  bool opened = false;
  for (int attempt = 0; attempt < 40 && !opened; ++attempt) {
    opened = ::OpenClipboard(reader->opener) != FALSE;
    if (!opened) ::Sleep(25);
  }
  if (!opened) return 1;
  if (const HANDLE data = ::GetClipboardData(reader->format)) {
    if (reader->format == CF_BITMAP) {
      reader->got = L"<bitmap>";
    } else {
      reader->got = static_cast<const wchar_t*>(::GlobalLock(data));
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return 0;
}

// Runs a read while this thread waits as a delivery does, answering the clipboard's requests.
std::optional<std::wstring> readWhileWaiting(Win32DesktopWindows& desktop, HWND opener, UINT format = CF_UNICODETEXT) {
  PasteReader reader{opener, format, std::nullopt};
  const HANDLE thread = ::CreateThread(nullptr, 0, &readClipboard, &reader, 0, nullptr);
  if (!thread) return std::nullopt;
  for (int waited = 0; ::WaitForSingleObject(thread, 0) == WAIT_TIMEOUT && waited < 5000; waited += 20)
    desktop.wait(20);
  ::WaitForSingleObject(thread, 5000);
  ::CloseHandle(thread);
  return reader.got;
}

// The message is only promised on the clipboard: the owner learns the exact moment the chat
// window reads it, and a read before the paste keys gets nothing.
TEST(Win32DesktopWindowsTest, APasteOfferIsHandedOnlyToTheChatsProgramOnceArmedAndTellsWhenItWasRead) {
  Win32DesktopWindows desktop;
  TestChatWindow chat(L"延迟粘贴群");
  ASSERT_TRUE(desktop.setClipboardText("用户的私人文字"_gbk));
  const std::optional<ClipboardSnapshot> saved = desktop.saveClipboard();
  ASSERT_TRUE(saved);

  ASSERT_TRUE(desktop.offerTextForPaste("计划一"_gbk, toWindowHandle(chat.hwnd())));
  EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::waiting);
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(readWhileWaiting(desktop, chat.hwnd()), std::nullopt);  // a read before the keys
  EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::waiting);

  desktop.armPasteOffer();
  // A clipboard tool that opens the clipboard without a window: nothing tells it from the
  // chat's program, so it gets nothing and the promise stands for the chat window.
  EXPECT_EQ(readWhileWaiting(desktop, nullptr), std::nullopt);
  EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::waiting);
  EXPECT_EQ(readWhileWaiting(desktop, chat.hwnd()), std::wstring(L"计划一"));
  EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::read);
  EXPECT_EQ(readWhileWaiting(desktop, nullptr), std::wstring(L"计划一"));  // rendered once, there to stay

  ASSERT_TRUE(desktop.restoreClipboard(*saved));
  EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::none);
  EXPECT_EQ(desktop.clipboardText(), "用户的私人文字"_gbk);
}

TEST(Win32DesktopWindowsTest, APasteOfferKnowsWhenAnotherProgramTookTheClipboard) {
  Win32DesktopWindows desktop;
  TestChatWindow chat(L"剪贴板被占用群");
  for (const bool readFirst : {false, true}) {
    ASSERT_TRUE(desktop.offerTextForPaste("计划"_gbk, toWindowHandle(chat.hwnd())));
    desktop.armPasteOffer();
    if (readFirst) {
      EXPECT_EQ(readWhileWaiting(desktop, chat.hwnd()), std::wstring(L"计划"));
    }
    // The user copies something meanwhile.
    ASSERT_TRUE(openClipboard());
    ::EmptyClipboard();
    const std::wstring copied = L"新复制的";
    ::SetClipboardData(CF_UNICODETEXT, blockOf(copied.c_str(), (copied.size() + 1) * sizeof(wchar_t)));
    ::CloseClipboard();
    EXPECT_EQ(desktop.pasteOfferState(), readFirst ? PasteOfferState::readThenReplaced : PasteOfferState::taken);
    EXPECT_EQ(desktop.clipboardText(), "新复制的"_gbk);
  }
}

// A picture of a long message is megabytes: the offer keeps its copy only while the promise
// stands.  The fault this guards against: the last picture stayed in memory after its
// delivery, growing with the plans from draw to draw.
TEST(Win32DesktopWindowsTest, APasteOfferKeepsNoCopyOfItsContentOnceHandedOverOrGone) {
  Win32DesktopWindows desktop;
  TestChatWindow chat(L"内存群");
  const WindowHandle reader = toWindowHandle(chat.hwnd());
  const PictureData picture = paintToBmpFile(777, 600, [](HDC) {});
  ASSERT_FALSE(picture.empty());
  ASSERT_TRUE(desktop.offerPictureForPaste(picture, reader));
  EXPECT_EQ(desktop.pasteOfferHeldBytes(), picture.size());
  desktop.armPasteOffer();
  EXPECT_EQ(readWhileWaiting(desktop, chat.hwnd(), CF_BITMAP), std::wstring(L"<bitmap>"));
  EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::read);
  EXPECT_EQ(desktop.pasteOfferHeldBytes(), 0u);

  // A promise put back unread, and one another program's copy did away with.
  ASSERT_TRUE(desktop.offerTextForPaste("计划"_gbk, reader));
  EXPECT_GT(desktop.pasteOfferHeldBytes(), 0u);
  ASSERT_TRUE(desktop.restoreClipboard(ClipboardSnapshot{}));
  EXPECT_EQ(desktop.pasteOfferHeldBytes(), 0u);
  ASSERT_TRUE(desktop.offerPictureForPaste(picture, reader));
  ASSERT_TRUE(openClipboard());
  ::EmptyClipboard();
  ::CloseClipboard();
  EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::taken);
  EXPECT_EQ(desktop.pasteOfferHeldBytes(), 0u);
}

// A program that holds the clipboard open for a while on a thread of its own, and may put
// content of its own there before it lets go.
struct ClipboardHolder {
  DWORD holdMs = 0;
  const wchar_t* copies = nullptr;
  HANDLE opened = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

DWORD WINAPI holdClipboard(void* parameter) {
  auto* holder = static_cast<ClipboardHolder*>(parameter);
  if (!openClipboard()) return 1;
  ::SetEvent(holder->opened);
  ::Sleep(holder->holdMs);
  if (holder->copies) {
    ::EmptyClipboard();
    const std::wstring text = holder->copies;
    ::SetClipboardData(CF_UNICODETEXT, blockOf(text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
  }
  ::CloseClipboard();
  return 0;
}

// Putting the user's content back while another program holds the clipboard changes nothing
// and says so; the offer keeps watching, so content that program puts there is still seen as
// newer than the user's and is not overwritten by a later try.
TEST(Win32DesktopWindowsTest, ARestoreWhileAnotherProgramHoldsTheClipboardFailsAndTheOfferKeepsWatching) {
  Win32DesktopWindows desktop;
  TestChatWindow chat(L"剪贴板被拿住群");
  ASSERT_TRUE(desktop.setClipboardText("用户的"_gbk));
  const std::optional<ClipboardSnapshot> saved = desktop.saveClipboard();
  ASSERT_TRUE(saved);
  for (const bool copies : {false, true}) {
    ASSERT_TRUE(desktop.offerTextForPaste("计划"_gbk, toWindowHandle(chat.hwnd())));
    desktop.armPasteOffer();
    ASSERT_EQ(readWhileWaiting(desktop, chat.hwnd()), std::wstring(L"计划"));

    ClipboardHolder holder{1500, copies ? L"它自己的" : nullptr};
    const HANDLE thread = ::CreateThread(nullptr, 0, &holdClipboard, &holder, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(::WaitForSingleObject(holder.opened, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(desktop.restoreClipboard(*saved)) << copies;
    EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::read) << copies;
    for (int waited = 0; ::WaitForSingleObject(thread, 0) == WAIT_TIMEOUT && waited < 5000; waited += 20)
      desktop.wait(20);
    ::WaitForSingleObject(thread, 5000);
    ::CloseHandle(thread);
    ::CloseHandle(holder.opened);

    if (copies) {
      EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::readThenReplaced);
      EXPECT_EQ(desktop.clipboardText(), "它自己的"_gbk);
    } else {
      EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::read);
      ASSERT_TRUE(desktop.restoreClipboard(*saved));
      EXPECT_EQ(desktop.pasteOfferState(), PasteOfferState::none);
      EXPECT_EQ(desktop.clipboardText(), "用户的"_gbk);
    }
  }
}

// A window whose thread stops taking messages, as a hung messenger's does.
struct HungWindow {
  HWND window = nullptr;
  HANDLE created = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

DWORD WINAPI runHungWindow(void* parameter) {
  auto* hung = static_cast<HungWindow*>(parameter);
  hung->window = ::CreateWindowExW(0, L"STATIC", L"卡死群", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
  ::SetEvent(hung->created);
  ::Sleep(4000);
  ::DestroyWindow(hung->window);
  return 0;
}

TEST(Win32DesktopWindowsTest, AWindowWhoseThreadStopsAnsweringIsToldWithinTheBound) {
  Win32DesktopWindows desktop;
  TestChatWindow chat(L"响应测试群");
  EXPECT_TRUE(desktop.isResponding(toWindowHandle(chat.hwnd())));

  HungWindow hung;
  const HANDLE thread = ::CreateThread(nullptr, 0, &runHungWindow, &hung, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(::WaitForSingleObject(hung.created, 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(desktop.isResponding(toWindowHandle(hung.window)));
  // The answer came while the window still did not answer: nothing waited for it to recover.
  EXPECT_EQ(::WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ::WaitForSingleObject(thread, 10000);
  ::CloseHandle(thread);
  ::CloseHandle(hung.created);

  chat.close();
  EXPECT_FALSE(desktop.isResponding(toWindowHandle(chat.hwnd())));
}

}  // namespace
}  // namespace k3
