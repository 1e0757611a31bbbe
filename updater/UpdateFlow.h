#pragma once
// The updater's course: the file's length and its signature, the download with its
// progress, pause and resume, the checks of the downloaded file, the replacement of the
// program and the start of the new one.  Every failure leaves the old program as it was; a
// new program that does not start gives way to the old one again.
#include <cstdint>
#include <optional>
#include <string>

#include "updater/DownloadProgress.h"
#include "updater/UpdateSteps.h"
#include "updater/UpdaterArguments.h"

namespace k3 {

class MessageBoxes;

class UpdateFlow {
 public:
  enum class Phase { Measuring, Downloading, Paused, Replacing, Starting, Ended };

  static constexpr int kRefreshMs = 1000;
  // The old program may still be ending when the download is done: a few quiet attempts
  // before the user is asked.
  static constexpr int kQuietReplaceAttempts = 10;
  static constexpr int kReplaceRetryMs = 300;

  UpdateFlow(UpdaterArguments arguments, UpdateSteps& steps, MessageBoxes& messages)
      : arguments_(std::move(arguments)), steps_(&steps), messages_(&messages) {}

  void start();
  // Exit codes of end().
  static constexpr int kUpdated = 0;
  static constexpr int kNotUpdated = 1;

  // Events.  `nowMs` is a steady clock; `received` the bytes in the temporary file.
  void onLength(std::optional<std::int64_t> length);
  // The text of the signature file; nullopt when there is none to be had.
  void onSignature(const std::optional<std::string>& text, std::int64_t nowMs);
  void onRefresh(std::int64_t nowMs, std::int64_t received);
  void onPauseButton(std::int64_t nowMs, std::int64_t received);
  void onDownloadEnded(DownloadEnd how, std::int64_t nowMs, std::int64_t received);
  void onReplaceRetry();
  // Whether the new program came up; false when it could not be started or ended at once.
  void onNewProgramStarted(bool started);
  // The window's close button: the update is abandoned, except while the program is being
  // replaced or the new one starts, which is not cut short.  True when the window may close.
  bool onCloseRequest();

  Phase phase() const { return phase_; }
  const UpdateView& view() const { return view_; }

 private:
  void resumeDownload(std::int64_t nowMs, std::int64_t received);
  void showProgress();
  void tryReplace();
  void fail(const std::string& message);
  void end(int exitCode);

  UpdaterArguments arguments_;
  UpdateSteps* steps_;
  MessageBoxes* messages_;
  Phase phase_ = Phase::Measuring;
  std::optional<std::int64_t> length_;
  std::optional<ReleaseSignature> signature_;
  std::optional<DownloadProgress> progress_;
  bool downloadRunning_ = false;
  int replaceAttempts_ = 0;
  UpdateView view_;
};

}  // namespace k3
