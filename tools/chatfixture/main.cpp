// chatfixture --class NAME --title TITLE [--log FILE] [--at X,Y] [--paste-delay-ms N] [--hang-after-ms N]
// A stand-in for a messenger's chat window: a top-level window of the window class NAME with
// the caption TITLE, an input box that takes pastes and send keys as a messenger's does, and
// the messages sent so far.  With --log every key the box gets is appended to FILE as a line
// of UTF-8 (see InputBox.h): what tests read to see what was delivered.  --paste-delay-ms makes
// every paste read the clipboard N ms after Ctrl+V, as a busy messenger does; --hang-after-ms
// makes the program stop answering messages for good N ms after it started ("hang" is logged).
#include <windows.h>
// CommandLineToArgvW needs the Windows types first.
#include <shellapi.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/base/Win32Owners.h"
#include "tools/chatfixture/EventLog.h"
#include "tools/chatfixture/InputBox.h"

namespace chatfixture {
namespace {

constexpr wchar_t kUsage[] =
    L"usage: chatfixture --class NAME --title TITLE [--log FILE] [--at X,Y] [--paste-delay-ms N] [--hang-after-ms N]";
constexpr UINT_PTR kHangTimer = 1;
constexpr int kWidth = 460;
constexpr int kHeight = 400;
constexpr int kInputHeight = 110;
constexpr int kGap = 4;

struct Options {
  std::wstring className;
  std::wstring title;
  std::wstring logPath;
  std::optional<POINT> at;
  int pasteDelayMs = 0;
  int hangAfterMs = -1;  // never
};

std::optional<int> parseMilliseconds(const std::wstring& text) {
  int value = 0;
  wchar_t rest = 0;
  if (::swscanf(text.c_str(), L"%d%lc", &value, &rest) != 1 || value < 0) return std::nullopt;
  return value;
}

std::optional<POINT> parsePoint(const std::wstring& text) {
  int x = 0, y = 0;
  wchar_t rest = 0;
  if (::swscanf(text.c_str(), L"%d,%d%lc", &x, &y, &rest) != 2) return std::nullopt;
  return POINT{x, y};
}

std::optional<Options> parseOptions(int count, wchar_t** words, std::wstring& error) {
  Options options;
  for (int i = 1; i < count; ++i) {
    const std::wstring name = words[i];
    if (i + 1 >= count) {
      error = name.rfind(L"--", 0) == 0 ? name + L" needs a value" : L"unexpected " + name;
      return std::nullopt;
    }
    const std::wstring value = words[++i];
    if (name == L"--class") {
      options.className = value;
    } else if (name == L"--title") {
      options.title = value;
    } else if (name == L"--log") {
      options.logPath = value;
    } else if (name == L"--paste-delay-ms" || name == L"--hang-after-ms") {
      const std::optional<int> milliseconds = parseMilliseconds(value);
      if (!milliseconds) {
        error = name + L" wants a number of milliseconds, not " + value;
        return std::nullopt;
      }
      (name == L"--paste-delay-ms" ? options.pasteDelayMs : options.hangAfterMs) = *milliseconds;
    } else if (name == L"--at") {
      options.at = parsePoint(value);
      if (!options.at) {
        error = L"--at wants X,Y, not " + value;
        return std::nullopt;
      }
    } else {
      error = L"unknown option " + name;
      return std::nullopt;
    }
  }
  // Windows refuses a class without a name; a chat window without a title is never listed.
  if (options.className.empty() || options.title.empty()) {
    error = L"--class and --title are required and must not be empty";
    return std::nullopt;
  }
  return options;
}

// On the console or the terminal that started us when there is one, else in a message box.
void report(const std::wstring& message) {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error && error != INVALID_HANDLE_VALUE) {
    const std::string utf8 = "chatfixture: " + toUtf8(message) + '\n';
    DWORD written = 0;
    if (::WriteFile(error, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr)) return;
  }
  ::MessageBoxW(nullptr, message.c_str(), L"chatfixture", MB_OK | MB_ICONERROR);
}

std::wstring systemMessage(DWORD code) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const k3::LocalMemory<wchar_t> owned(text);
  std::wstring message = text ? text : L"";
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
  return message + L" (error " + std::to_wstring(code) + L")";
}

// The top-level window: the messages sent so far above, the input box below.
class ChatFixtureWindow {
 public:
  ChatFixtureWindow(EventLog& log, HFONT font, int pasteDelayMs)
      : log_(&log), font_(font), pasteDelayMs_(pasteDelayMs) {}

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      return ::DefWindowProcW(window, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<ChatFixtureWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
      case WM_CREATE:
        return self->onCreate(window) ? 0 : -1;
      case WM_SIZE:
        self->layout(LOWORD(lParam), HIWORD(lParam));
        return 0;
      case WM_SETFOCUS:
        // Whoever activates the window, the keys go to the input box, as in a messenger.
        if (self->input_) ::SetFocus(self->input_);
        return 0;
      case WM_KEYDOWN:
        // Keys belong in the input box; one that reaches the window itself is a fault to see.
        self->log_->write("stray key " + std::to_string(wParam));
        return 0;
      case WM_TIMER:
        if (wParam == kHangTimer) self->hang();
        return 0;
      case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
      default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
  }

 private:
  bool onCreate(HWND window) {
    history_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
                                 0, 0, window, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    input_ = InputBox::create(
        window, font_, *log_, [this](const std::string& message) { showSent(message); }, pasteDelayMs_);
    if (!history_ || !input_) return false;
    ::SendMessageW(history_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return true;
  }

  void layout(int width, int height) {
    const int historyHeight = height - kInputHeight - 3 * kGap;
    ::MoveWindow(history_, kGap, kGap, width - 2 * kGap, historyHeight > 0 ? historyHeight : 0, TRUE);
    ::MoveWindow(input_, kGap, height - kInputHeight - kGap, width - 2 * kGap, kInputHeight, TRUE);
  }

  void showSent(const std::string& message) {
    const std::time_t now = std::time(nullptr);
    wchar_t stamp[32] = L"";
    std::wcsftime(stamp, 32, L"%H:%M:%S", std::localtime(&now));
    const int length = ::GetWindowTextLengthW(history_);
    const std::wstring entry =
        std::wstring(length > 0 ? L"\r\n" : L"") + L"\u2014 sent " + stamp + L" \u2014\r\n" + toWide(message);
    ::SendMessageW(history_, EM_SETSEL, length, length);
    ::SendMessageW(history_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(entry.c_str()));
  }

  // The one thread stops taking messages; only ending the process ends it.
  void hang() {
    log_->write("hang");
    for (;;) ::Sleep(INFINITE);
  }

  EventLog* log_;
  HFONT font_;
  int pasteDelayMs_;
  HWND history_ = nullptr;
  HWND input_ = nullptr;
};

int run(HINSTANCE instance, const Options& options) {
  EventLog log;
  DWORD error = 0;
  if (!options.logPath.empty() && !log.open(options.logPath, error)) {
    report(L"cannot open the log " + options.logPath + L": " + systemMessage(error));
    return 1;
  }
  if (!InputBox::registerClass(instance)) {
    report(L"cannot register the input box: " + systemMessage(::GetLastError()));
    return 1;
  }
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &ChatFixtureWindow::windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = options.className.c_str();
  if (!::RegisterClassExW(&windowClass)) {
    report(L"cannot register the window class " + options.className + L": " + systemMessage(::GetLastError()));
    return 1;
  }
  // The messengers' Chinese texts need a font with Chinese glyphs.
  const k3::GdiObject<HFONT> font(::CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                                DEFAULT_PITCH, L"Microsoft YaHei"));
  ChatFixtureWindow state(log, font.get(), options.pasteDelayMs);
  const HWND window =
      ::CreateWindowExW(0, options.className.c_str(), options.title.c_str(), WS_OVERLAPPEDWINDOW,
                        options.at ? options.at->x : CW_USEDEFAULT, options.at ? options.at->y : CW_USEDEFAULT, kWidth,
                        kHeight, nullptr, nullptr, instance, &state);
  if (!window) {
    report(L"cannot create the window: " + systemMessage(::GetLastError()));
    return 1;
  }
  if (options.hangAfterMs >= 0) ::SetTimer(window, kHangTimer, static_cast<UINT>(options.hangAfterMs), nullptr);
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::SetForegroundWindow(window);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace
}  // namespace chatfixture

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int count = 0;
  const k3::LocalMemory<wchar_t*> words(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!words) return 1;
  std::wstring error;
  const auto options = chatfixture::parseOptions(count, words.get(), error);
  if (!options) {
    chatfixture::report(error + L"\n" + chatfixture::kUsage);
    return 2;
  }
  return chatfixture::run(instance, *options);
}
