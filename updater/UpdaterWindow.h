#pragma once
// The updater's window: the versions, the download's progress, the pause button and the
// speed limit.  It carries out the steps of UpdateFlow, the HTTP on a thread of its own.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/win32/ui/Win32Fonts.h"
#include "platform/win32/ui/Win32MessageBoxes.h"
#include "updater/UpdateFiles.h"
#include "updater/UpdateFlow.h"
#include "updater/UpdaterArguments.h"
#include "updater/WinHttpDownload.h"

namespace k3 {

class UpdaterWindow final : public UpdateSteps {
 public:
  UpdaterWindow(HINSTANCE instance, const UpdaterArguments& arguments, const std::wstring& folder);
  ~UpdaterWindow() override;
  UpdaterWindow(const UpdaterWindow&) = delete;
  UpdaterWindow& operator=(const UpdaterWindow&) = delete;

  // Shows the window and starts the update; false when the window cannot be created.
  bool open();
  HWND hwnd() const { return hwnd_; }
  // UpdateFlow::kUpdated once the new program was started.
  int exitCode() const { return exitCode_; }
  // After the window has gone: waits up to `ms` for the background work to end.  False when
  // it still waits for the server; the updater then ends without it.
  bool finishWork(DWORD ms);

  // UpdateSteps.
  void measureLength() override;
  void fetchSignature() override;
  bool createTemporaryFile() override;
  std::string temporaryFilePath() const override;
  std::string targetPath() const override;
  std::string oldProgramPath() const override;
  void startDownload() override;
  void requestPause(bool paused) override;
  DownloadVerdict verifyDownload(std::int64_t announced, const ReleaseSignature& signature) override;
  bool replaceTarget() override;
  void retryReplaceLater(int ms) override;
  void startNewProgram() override;
  bool restoreOldProgram() override;
  void discardOldProgram() override;
  void startRefresh(int ms) override;
  void stopRefresh() override;
  void show(const UpdateView& view) override;
  void end(int exitCode) override;

 private:
  LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void createControls();
  // Laid out again at `dpi` at `outer` on the screen: the window moved to another monitor.
  void relayout(int dpi, const RECT& outer);
  void onCommand(int id, int code);
  void onTimer(UINT_PTR id);
  void onSpeedLimitChanged();
  void setText(HWND control, const std::string& text);
  void joinWorker();
  // Runs `work` on the worker thread, then posts `done` to the window.
  void runInBackground(std::function<void()> work, UINT done);

  HINSTANCE instance_;
  UpdaterArguments arguments_;
  UpdateFiles files_;
  WinHttpDownload http_;
  DownloadShared shared_;
  std::thread worker_;
  std::atomic<bool> workerBusy_{false};
  // Written by the worker before it posts its message, read after joining it.
  std::optional<std::int64_t> measuredLength_;
  std::optional<std::string> signatureText_;
  bool newProgramUp_ = false;
  DownloadEnd downloadEnd_ = DownloadEnd::Interrupted;
  std::int64_t total_ = 0;

  int dpi_ = 96;  // the scale the window is laid out at
  std::unique_ptr<Win32Fonts> fonts_ = std::make_unique<Win32Fonts>();
  Win32MessageBoxes messages_;
  UpdateFlow flow_;
  HWND hwnd_ = nullptr;
  HWND progressBar_ = nullptr;
  HWND downloaded_ = nullptr;
  HWND speed_ = nullptr;
  HWND elapsed_ = nullptr;
  HWND remaining_ = nullptr;
  HWND pauseButton_ = nullptr;
  HWND speedLimit_ = nullptr;
  int exitCode_ = UpdateFlow::kNotUpdated;
};

}  // namespace k3
