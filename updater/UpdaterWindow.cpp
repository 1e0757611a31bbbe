/*
 * Implements the steps that UpdateFlow asks for and hands it the window's events. Slow steps
 * (measuring the length, fetching the signature, downloading, starting the new program) run one at
 * a time on worker_ through runInBackground, which posts a WM_APP message when done; handleMessage
 * joins the worker and passes the result, left in a member field, to the flow. shared_ carries the
 * pause request, the speed limit and the received byte count between the window thread and the
 * worker. open creates the window and controls and then starts the flow; end records the exit
 * code, stops the work and destroys the window, whose WM_DESTROY ends the message loop.
 */
#include "updater/UpdaterWindow.h"

#include <commctrl.h>

#include <string_view>
#include <utility>

#include "platform/DisplayScale.h"
#include "platform/WindowDesign.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32WindowClass.h"
#include "platform/win32/ui/Win32Controls.h"
#include "platform/win32/ui/Win32Dpi.h"
#include "text/GbkLiteral.h"
#include "updater/ReleasePublicKey.h"
#include "updater/UpdaterTexts.h"

namespace k3 {
namespace {

constexpr wchar_t kWindowClass[] = L"K3UpdaterWindow";
// Posted by the worker to the window once its step has finished.
constexpr UINT kLengthMeasured = WM_APP + 1;
constexpr UINT kDownloadStopped = WM_APP + 2;
constexpr UINT kSignatureFetched = WM_APP + 3;
constexpr UINT kNewProgramWatched = WM_APP + 4;
// Handled like the system's DPI message: wParam holds the new scale, lParam the suggested outer
// rectangle.
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, left out by the build's API level
// Repeating timer for the progress display.
constexpr UINT_PTR kRefreshTimer = 1;
// One-shot timer: onTimer kills it before the retry.
constexpr UINT_PTR kReplaceTimer = 2;

// The design's first control has this id, the others follow in the design's order.
constexpr int kFirstControlId = 100;

// The design's names of the controls that the code fills or changes.
const std::string& headlineName() { return "标签_标题"_gbk; }
const std::string& speedLimitName() { return "编辑框_速度限制"_gbk; }
const std::string& pauseButtonName() { return "按钮_暂停"_gbk; }

// createControls gives the control at zero-based position i the id kFirstControlId + i, so this
// lookup agrees with it when indexOf counts from one; the third control has id 102.
int controlId(std::string_view name) { return kFirstControlId - 1 + updaterWindowDesign().indexOf(name); }

// Only the headline gets the heading font.
FontRole roleOf(const ControlDesign& control) {
  return control.name == headlineName() ? FontRole::Heading : FontRole::Normal;
}

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Milliseconds since the system started, unaffected by changes to the clock.
std::int64_t steadyMs() { return static_cast<std::int64_t>(::GetTickCount64()); }

}  // namespace

// flow_ is declared after messages_ and the other members it uses, so the references it receives
// are already constructed.
UpdaterWindow::UpdaterWindow(HINSTANCE instance, const UpdaterArguments& arguments, const std::wstring& folder)
    : instance_(instance),
      arguments_(arguments),
      files_(folder, arguments.executableName),
      http_(arguments.updateUrl),
      messages_(updater_text::windowCaption(arguments.shortName)),
      flow_(arguments, *this, messages_) {}

// The pause request makes a running download return within one wait slice before the join; main
// skips this destructor with ExitProcess while a request still waits for the server.
UpdaterWindow::~UpdaterWindow() {
  shared_.pauseRequested.store(true);
  joinWorker();
  files_.discardTemporary();
  if (hwnd_) ::DestroyWindow(hwnd_);
}

bool UpdaterWindow::open() {
  const WindowClassLook look{::LoadCursorW(nullptr, IDC_ARROW), ::LoadIconW(nullptr, IDI_APPLICATION),
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
  if (!registerWindowClass(instance_, kWindowClass, &boundWindowProc<UpdaterWindow, &UpdaterWindow::handleMessage>,
                           look)) {
    return false;
  }
  const WindowDesign& design = updaterWindowDesign();
  // Centred on the primary monitor, at its scale or the largest below it that fits.
  RECT workArea{0, 0, 800, 600};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  // bare is the frame around an empty client area, giving the border sizes at the monitor's scale.
  const int monitorScale = monitorDpi(::MonitorFromRect(&workArea, MONITOR_DEFAULTTOPRIMARY));
  const RECT bare = outerRectForDpi(RECT{0, 0, 0, 0}, kStyle, 0, monitorScale);
  dpi_ = fittingDpi(monitorScale, design.width, design.height, bare.right - bare.left, bare.bottom - bare.top,
                    workArea.right - workArea.left, workArea.bottom - workArea.top);
  fonts_ = std::make_unique<Win32Fonts>(dpi_);
  // The client area is scaled to dpi_, the borders to the monitor's scale.
  const RECT frame = outerRectForDpi(RECT{0, 0, scalePixels(design.width, dpi_), scalePixels(design.height, dpi_)},
                                     kStyle, 0, monitorScale);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Centred in the work area: 1,920 pixels wide and a 500-pixel window give x = 710.
  const int x = workArea.left + (workArea.right - workArea.left - width) / 2;
  const int y = workArea.top + (workArea.bottom - workArea.top - height) / 2;
  const std::wstring caption = toWide(updater_text::windowCaption(arguments_.shortName));
  // The last argument hands this object to boundWindowProc; hwnd_ is set in WM_NCCREATE, before
  // this call returns.
  if (!::CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, caption.c_str(), kStyle, x, y, width, height, nullptr,
                         nullptr, instance_, this)) {
    logLastError(L"CreateWindowExW");
    return false;
  }
  // Needs hwnd_ as the controls' parent, so it follows window creation.
  createControls();
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd_);
  ::SetForegroundWindow(hwnd_);
  // Started last, once the control handles exist for show.
  flow_.start();
  return true;
}

void UpdaterWindow::createControls() {
  // Every word comes from UpdaterTexts, with the messages; the progress labels get theirs when
  // the flow first shows the progress.
  const std::pair<const std::string&, std::string> texts[] = {
      {headlineName(), updater_text::headline(arguments_)},
      {"标签_当前版本"_gbk, updater_text::currentVersion(arguments_.currentVersion)},
      {"标签_更新版本"_gbk, updater_text::newestVersion(arguments_.newestVersion)},
      {"标签_速度限制"_gbk, updater_text::speedLimitLabel()},
      {"标签_限速单位"_gbk, updater_text::speedLimitUnit()},
      {pauseButtonName(), updater_text::pauseButton()},
  };
  const WindowDesign& design = updaterWindowDesign();
  for (std::size_t i = 0; i < design.controls.size(); ++i) {
    // Through the scaling door, as the toolkit's windows.
    ControlDesign control = scaleControl(design.controls[i], dpi_);
    // A design control whose name matches one of these gets that text instead of its own.
    for (const auto& [name, text] : texts) {
      if (control.name == name) control.text = text;
    }
    ControlPlace place{instance_, hwnd_, kFirstControlId + static_cast<int>(i), fonts_->font(roleOf(control))};
    place.systemButtons = true;
    place.dpi = dpi_;
    const HWND hwnd = createControlWindow(control, place);
    // Tab follows the design's order, as in a dialog: each control below those made before it.
    if (hwnd) ::SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  progressBar_ = ::GetDlgItem(hwnd_, controlId("进度条_下载"_gbk));
  downloaded_ = ::GetDlgItem(hwnd_, controlId("标签_已下载"_gbk));
  speed_ = ::GetDlgItem(hwnd_, controlId("标签_下载速度"_gbk));
  elapsed_ = ::GetDlgItem(hwnd_, controlId("标签_已用时间"_gbk));
  remaining_ = ::GetDlgItem(hwnd_, controlId("标签_剩余时间"_gbk));
  speedLimit_ = ::GetDlgItem(hwnd_, controlId(speedLimitName()));
  pauseButton_ = ::GetDlgItem(hwnd_, controlId(pauseButtonName()));
}

void UpdaterWindow::relayout(int dpi, const RECT& outer) {
  // Moved to a monitor of another scale: the same controls, moved and given the new fonts,
  // so the progress, the typed limit and the pause state stay.
  dpi_ = dpi;
  // The new fonts are made before the old ones are released, since the controls still use the old
  // handles until WM_SETFONT replaces them.
  auto fonts = std::make_unique<Win32Fonts>(dpi);
  ::SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  const WindowDesign& design = updaterWindowDesign();
  for (std::size_t i = 0; i < design.controls.size(); ++i) {
    const HWND control = ::GetDlgItem(hwnd_, kFirstControlId + static_cast<int>(i));
    if (!control) continue;
    const ControlDesign scaled = scaleControl(design.controls[i], dpi);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->font(roleOf(scaled))), FALSE);
    ::SetWindowPos(control, nullptr, scaled.left, scaled.top, scaled.width, scaled.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The old fonts go once no control uses them.
  fonts_ = std::move(fonts);
  ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

LRESULT UpdaterWindow::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The first message the window gets, so hwnd_ is valid for everything sent while
    // CreateWindowExW runs.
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
      // Joining first makes the worker's field write visible here and frees worker_ for the flow's
      // next step.
      joinWorker();
      // Kept for startDownload, which needs the total to resume and to stop.
      if (measuredLength_) total_ = *measuredLength_;
      flow_.onLength(measuredLength_);
      return 0;
    case kSignatureFetched:
      joinWorker();
      flow_.onSignature(signatureText_, steadyMs());
      return 0;
    case kNewProgramWatched:
      joinWorker();
      flow_.onNewProgramStarted(newProgramUp_);
      return 0;
    case kDownloadStopped:
      joinWorker();
      flow_.onDownloadEnded(downloadEnd_, steadyMs(), shared_.received.load());
      return 0;
    case WM_CLOSE:
      // Only an ended flow lets the window close; otherwise the flow decides what a close means.
      if (flow_.phase() == UpdateFlow::Phase::Ended) {
        ::DestroyWindow(hwnd_);
      } else {
        flow_.onCloseRequest();
      }
      return 0;
    case kDpiChanged:
      relayout(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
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
  if (id == controlId(pauseButtonName()) && code == BN_CLICKED) {
    flow_.onPauseButton(steadyMs(), shared_.received.load());
  } else if (id == controlId(speedLimitName()) && code == EN_CHANGE) {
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
  // Holds 15 characters; any text longer than nine digits means no limit anyway.
  wchar_t text[16]{};
  ::GetWindowTextW(speedLimit_, text, static_cast<int>(std::size(text)));
  // The download loop reads the new limit at its next wait slice.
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

// Joins the previous worker first, so at most one step runs at a time; the window handle is copied
// so the thread still posts to it after hwnd_ is cleared.
void UpdaterWindow::runInBackground(std::function<void()> work, UINT done) {
  joinWorker();
  workerBusy_ = true;
  worker_ = std::thread([this, hwnd = hwnd_, work = std::move(work), done] {
    work();
    // Cleared before posting, so finishWork and end see the step as done although the thread may
    // still be posting.
    workerBusy_ = false;
    ::PostMessageW(hwnd, done, 0, 0);
  });
}

bool UpdaterWindow::finishWork(DWORD ms) {
  constexpr DWORD kStepMs = 20;
  // Polls in 20 ms steps: a 300 ms limit allows up to 15 sleeps.
  for (DWORD waited = 0; workerBusy_ && waited < ms; waited += kStepMs) ::Sleep(kStepMs);
  if (workerBusy_) return false;
  joinWorker();
  return true;
}

void UpdaterWindow::measureLength() {
  runInBackground([this] { measuredLength_ = http_.contentLength(); }, kLengthMeasured);
}

void UpdaterWindow::fetchSignature() {
  runInBackground(
      [this] {
        // Bounded by kMaxSignatureFileBytes; nullopt when the file is missing or too long.
        signatureText_ = http_.fetchSmallFile(signatureAddressOf(arguments_.updateUrl), kMaxSignatureFileBytes);
      },
      kSignatureFetched);
}

bool UpdaterWindow::createTemporaryFile() { return files_.createTemporary(); }
std::string UpdaterWindow::temporaryFilePath() const { return fromWide(files_.temporaryPath()); }
std::string UpdaterWindow::targetPath() const { return fromWide(files_.targetPath()); }
std::string UpdaterWindow::oldProgramPath() const { return fromWide(files_.oldProgramPath()); }

void UpdaterWindow::startDownload() {
  // Resumes from shared_.received into the temporary file, against the length measured earlier.
  runInBackground([this] { downloadEnd_ = http_.download(files_.temporaryHandle(), total_, shared_); },
                  kDownloadStopped);
}

void UpdaterWindow::requestPause(bool paused) { shared_.pauseRequested.store(paused); }
DownloadVerdict UpdaterWindow::verifyDownload(std::int64_t announced, const ReleaseSignature& signature) {
  return files_.verify(announced, signature, arguments_.newestVersion, releasePublicKey());
}
bool UpdaterWindow::replaceTarget() { return files_.replaceTarget(); }

// One-shot, killed in onTimer when it fires.
void UpdaterWindow::retryReplaceLater(int ms) { ::SetTimer(hwnd_, kReplaceTimer, static_cast<UINT>(ms), nullptr); }

void UpdaterWindow::startNewProgram() {
  runInBackground([this] { newProgramUp_ = files_.startTarget(); }, kNewProgramWatched);
}

bool UpdaterWindow::restoreOldProgram() { return files_.restoreOldProgram(); }
void UpdaterWindow::discardOldProgram() { files_.discardOldProgram(); }
void UpdaterWindow::startRefresh(int ms) { ::SetTimer(hwnd_, kRefreshTimer, static_cast<UINT>(ms), nullptr); }

void UpdaterWindow::stopRefresh() {
  // May be called after the window is destroyed, when hwnd_ is null.
  if (hwnd_) ::KillTimer(hwnd_, kRefreshTimer);
}

void UpdaterWindow::show(const UpdateView& view) {
  setText(downloaded_, view.downloaded);
  setText(speed_, view.speed);
  setText(elapsed_, view.elapsed);
  setText(remaining_, view.remaining);
  ::SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(view.permille), 0);
  // setText leaves an unchanged caption alone, so the button does not flicker.
  setText(pauseButton_, view.pauseCaption);
  ::EnableWindow(pauseButton_, view.pauseEnabled);
}

void UpdaterWindow::end(int exitCode) {
  // Stored before DestroyWindow, whose WM_DESTROY posts it as the quit code.
  exitCode_ = exitCode;
  shared_.pauseRequested.store(true);
  // A request that waits for the server is not waited for: the window goes at once, and the
  // temporary file with the last handle on it.
  if (workerBusy_) {
    // A worker still waiting for the server keeps the temporary file's handle, so the file is
    // abandoned rather than discarded and the worker is not joined.
    files_.abandonTemporary();
  } else {
    joinWorker();
    files_.discardTemporary();
  }
  if (hwnd_) {
    ::KillTimer(hwnd_, kRefreshTimer);
    ::KillTimer(hwnd_, kReplaceTimer);
    ::DestroyWindow(hwnd_);
  }
}

}  // namespace k3
