#include "updater/UpdaterWindow.h"

#include <commctrl.h>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32WindowClass.h"
#include "updater/UpdaterTexts.h"

namespace k3 {
namespace {

constexpr wchar_t kWindowClass[] = L"K3UpdaterWindow";
constexpr UINT kLengthMeasured = WM_APP + 1;
constexpr UINT kDownloadStopped = WM_APP + 2;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT_PTR kReplaceTimer = 2;

enum ControlId : int {
  kHeadlineId = 100,
  kCurrentVersionId,
  kNewestVersionId,
  kProgressBarId,
  kDownloadedId,
  kSpeedId,
  kElapsedId,
  kRemainingId,
  kSpeedLimitLabelId,
  kSpeedLimitId,
  kSpeedLimitUnitId,
  kPauseButtonId,
};

constexpr int kClientWidth = 440;
constexpr int kClientHeight = 222;
constexpr int kMaxLimitDigits = 7;

std::int64_t steadyMs() { return static_cast<std::int64_t>(::GetTickCount64()); }

}  // namespace

UpdaterWindow::UpdaterWindow(HINSTANCE instance, const UpdaterArguments& arguments, const std::wstring& folder)
    : instance_(instance),
      arguments_(arguments),
      files_(folder, arguments.executableName),
      http_(arguments.updateUrl),
      messages_(updater_text::windowCaption(arguments.shortName)),
      flow_(arguments, *this, messages_) {}

UpdaterWindow::~UpdaterWindow() {
  shared_.pauseRequested.store(true);
  joinWorker();
  if (hwnd_) ::DestroyWindow(hwnd_);
}

bool UpdaterWindow::open() {
  const WindowClassLook look{::LoadCursorW(nullptr, IDC_ARROW), ::LoadIconW(nullptr, IDI_APPLICATION),
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
  if (!registerWindowClass(instance_, kWindowClass, &boundWindowProc<UpdaterWindow, &UpdaterWindow::handleMessage>,
                           look)) {
    return false;
  }
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT workArea{0, 0, 800, 600};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  const int x = workArea.left + (workArea.right - workArea.left - width) / 2;
  const int y = workArea.top + (workArea.bottom - workArea.top - height) / 2;
  const std::wstring caption = toWide(updater_text::windowCaption(arguments_.shortName));
  if (!::CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, caption.c_str(), kStyle, x, y, width, height, nullptr,
                         nullptr, instance_, this)) {
    logLastError(L"CreateWindowExW");
    return false;
  }
  createControls();
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd_);
  ::SetForegroundWindow(hwnd_);
  flow_.start();
  return true;
}

HWND UpdaterWindow::addControl(const wchar_t* windowClass, const std::string& text, DWORD style, RECT place, int id,
                               HFONT font) {
  const HWND control = ::CreateWindowExW(0, windowClass, toWide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                         place.left, place.top, place.right, place.bottom, hwnd_,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (!control) {
    logLastError(L"CreateWindowExW for a control");
    return nullptr;
  }
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void UpdaterWindow::createControls() {
  const HFONT normal = fonts_.font(FontRole::Normal);
  const HFONT heading = fonts_.font(FontRole::Heading);
  // Places as {left, top, width, height}.
  addControl(WC_STATICW, updater_text::headline(arguments_), SS_LEFT, {20, 14, 400, 40}, kHeadlineId, heading);
  addControl(WC_STATICW, updater_text::currentVersion(arguments_.currentVersion), SS_LEFT, {20, 58, 190, 20},
             kCurrentVersionId, normal);
  addControl(WC_STATICW, updater_text::newestVersion(arguments_.newestVersion), SS_LEFT, {230, 58, 190, 20},
             kNewestVersionId, normal);
  progressBar_ = addControl(PROGRESS_CLASSW, "", PBS_SMOOTH, {20, 86, 400, 18}, kProgressBarId, normal);
  ::SendMessageW(progressBar_, PBM_SETRANGE32, 0, 1000);
  downloaded_ = addControl(WC_STATICW, "", SS_LEFT, {20, 114, 200, 20}, kDownloadedId, normal);
  speed_ = addControl(WC_STATICW, "", SS_LEFT, {230, 114, 190, 20}, kSpeedId, normal);
  elapsed_ = addControl(WC_STATICW, "", SS_LEFT, {20, 138, 200, 20}, kElapsedId, normal);
  remaining_ = addControl(WC_STATICW, "", SS_LEFT, {230, 138, 190, 20}, kRemainingId, normal);
  addControl(WC_STATICW, updater_text::speedLimitLabel(), SS_LEFT, {20, 180, 70, 20}, kSpeedLimitLabelId, normal);
  speedLimit_ = addControl(WC_EDITW, "0", WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, {90, 177, 70, 24},
                           kSpeedLimitId, normal);
  ::SendMessageW(speedLimit_, EM_LIMITTEXT, kMaxLimitDigits, 0);
  addControl(WC_STATICW, updater_text::speedLimitUnit(), SS_LEFT, {166, 180, 150, 20}, kSpeedLimitUnitId, normal);
  pauseButton_ = addControl(WC_BUTTONW, updater_text::pauseButton(), WS_TABSTOP | BS_PUSHBUTTON, {320, 173, 100, 30},
                            kPauseButtonId, normal);
}

LRESULT UpdaterWindow::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      hwnd_ = hwnd;
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_TIMER:
      onTimer(wParam);
      return 0;
    case kLengthMeasured:
      joinWorker();
      if (measuredLength_) total_ = *measuredLength_;
      flow_.onLength(measuredLength_, steadyMs());
      return 0;
    case kDownloadStopped:
      joinWorker();
      flow_.onDownloadEnded(downloadEnd_, steadyMs(), shared_.received.load());
      return 0;
    case WM_CLOSE:
      if (flow_.phase() == UpdateFlow::Phase::Ended) {
        ::DestroyWindow(hwnd_);
      } else {
        flow_.onCloseRequest();
      }
      return 0;
    case WM_DESTROY:
      // The window's last messages need no object: its handle is gone from here on.
      bindObject(hwnd, nullptr);
      hwnd_ = nullptr;
      ::PostQuitMessage(exitCode_);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void UpdaterWindow::onCommand(int id, int code) {
  if (id == kPauseButtonId && code == BN_CLICKED) {
    flow_.onPauseButton(steadyMs(), shared_.received.load());
  } else if (id == kSpeedLimitId && code == EN_CHANGE) {
    onSpeedLimitChanged();
  }
}

void UpdaterWindow::onTimer(UINT_PTR id) {
  if (id == kRefreshTimer) {
    flow_.onRefresh(steadyMs(), shared_.received.load());
  } else if (id == kReplaceTimer) {
    ::KillTimer(hwnd_, kReplaceTimer);
    flow_.onReplaceRetry();
  }
}

void UpdaterWindow::onSpeedLimitChanged() {
  wchar_t text[16]{};
  ::GetWindowTextW(speedLimit_, text, static_cast<int>(std::size(text)));
  shared_.limitBytesPerSecond.store(updater_text::speedLimitBytesPerSecond(fromWide(text)));
}

void UpdaterWindow::setText(HWND control, const std::string& text) {
  const std::wstring wide = toWide(text);
  wchar_t shown[256]{};
  ::GetWindowTextW(control, shown, static_cast<int>(std::size(shown)));
  // Only real changes: setting the same text every second makes the labels flicker.
  if (wide != shown) ::SetWindowTextW(control, wide.c_str());
}

void UpdaterWindow::joinWorker() {
  if (worker_.joinable()) worker_.join();
}

void UpdaterWindow::measureLength() {
  joinWorker();
  worker_ = std::thread([this, hwnd = hwnd_] {
    measuredLength_ = http_.contentLength();
    ::PostMessageW(hwnd, kLengthMeasured, 0, 0);
  });
}

bool UpdaterWindow::createTemporaryFile() { return files_.createTemporary(); }
std::string UpdaterWindow::temporaryFilePath() const { return fromWide(files_.temporaryPath()); }
std::string UpdaterWindow::targetPath() const { return fromWide(files_.targetPath()); }

void UpdaterWindow::startDownload() {
  joinWorker();
  worker_ = std::thread([this, hwnd = hwnd_] {
    downloadEnd_ = http_.download(files_.temporaryHandle(), total_, shared_);
    ::PostMessageW(hwnd, kDownloadStopped, 0, 0);
  });
}

void UpdaterWindow::requestPause(bool paused) { shared_.pauseRequested.store(paused); }
DownloadVerdict UpdaterWindow::verifyDownload(std::int64_t announced) { return files_.verify(announced); }
bool UpdaterWindow::replaceTarget() { return files_.replaceTarget(); }

void UpdaterWindow::retryReplaceLater(int ms) { ::SetTimer(hwnd_, kReplaceTimer, static_cast<UINT>(ms), nullptr); }

bool UpdaterWindow::startNewProgram() { return files_.startTarget(); }
void UpdaterWindow::startRefresh(int ms) { ::SetTimer(hwnd_, kRefreshTimer, static_cast<UINT>(ms), nullptr); }

void UpdaterWindow::stopRefresh() {
  if (hwnd_) ::KillTimer(hwnd_, kRefreshTimer);
}

void UpdaterWindow::show(const UpdateView& view) {
  setText(downloaded_, view.downloaded);
  setText(speed_, view.speed);
  setText(elapsed_, view.elapsed);
  setText(remaining_, view.remaining);
  ::SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(view.permille), 0);
  setText(pauseButton_, view.pauseCaption);
  ::EnableWindow(pauseButton_, view.pauseEnabled);
}

void UpdaterWindow::end(int exitCode) {
  exitCode_ = exitCode;
  shared_.pauseRequested.store(true);
  joinWorker();
  files_.discardTemporary();
  if (hwnd_) {
    ::KillTimer(hwnd_, kRefreshTimer);
    ::KillTimer(hwnd_, kReplaceTimer);
    ::DestroyWindow(hwnd_);
  }
}

}  // namespace k3
