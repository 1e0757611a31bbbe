/*
 * Drives the update through phase_ in this order: start asks for the length, onLength asks for the
 * signature, and onSignature checks the signature and opens the temporary file. The download then
 * runs, with pause and resume, until onDownloadEnded verifies the file and tryReplace puts it in
 * place. Each event handler checks phase_, so late or repeated callbacks from background work do
 * nothing. downloadRunning_ records whether a request is still out, so a resume never starts a
 * second one. fail and end both set Ended, stop the refresh timer and hand the exit code to
 * steps_->end.
 */
#include "updater/UpdateFlow.h"

#include "platform/MessageBoxes.h"
#include "updater/UpdaterTexts.h"

namespace k3 {

void UpdateFlow::start() {
  phase_ = Phase::Measuring;
  view_.pauseCaption = updater_text::pauseButton();
  view_.pauseEnabled = false;
  steps_->show(view_);
  steps_->measureLength();
}

void UpdateFlow::onLength(std::optional<std::int64_t> length) {
  // Only the first length that arrives while Measuring counts; any later answer is dropped.
  if (phase_ != Phase::Measuring || length_) return;
  // An empty file cannot be a program; treat it as no length at all.
  if (!length || *length <= 0) return fail(updater_text::noFileLength());
  length_ = *length;
  steps_->fetchSignature();
}

void UpdateFlow::onSignature(const std::optional<std::string>& text, std::int64_t nowMs) {
  // The signature is read once and only after the length, because its stated length is compared
  // with length_.
  if (phase_ != Phase::Measuring || !length_ || signature_) return;
  if (!text) return fail(updater_text::noSignature());
  // Signed for another version or another file: nothing it could vouch for is worth the
  // download.  The key and the file's own bytes are checked once they are here.
  signature_ = readReleaseSignature(*text);
  if (!signature_ || signature_->statement.version != arguments_.newestVersion ||
      signature_->statement.length != *length_) {
    return fail(updater_text::badSignature());
  }
  // If the file cannot be created, the update ends before any byte is fetched; otherwise progress
  // starts at zero of length_.
  if (!steps_->createTemporaryFile()) return fail(updater_text::temporaryFileFailed(steps_->temporaryFilePath()));
  progress_.emplace(*length_);
  resumeDownload(nowMs, 0);
}

void UpdateFlow::resumeDownload(std::int64_t nowMs, std::int64_t received) {
  phase_ = Phase::Downloading;
  progress_->start(nowMs, received);
  view_.pauseCaption = updater_text::pauseButton();
  view_.pauseEnabled = true;
  // A request asked to pause may not have stopped yet: it goes on, or its end starts the next.
  steps_->requestPause(false);
  // downloadRunning_ stays true while a paused request has not ended yet, so resuming in that gap
  // only withdraws the pause and starts no second request.
  if (!downloadRunning_) {
    steps_->startDownload();
    downloadRunning_ = true;
  }
  steps_->startRefresh(kRefreshMs);
  showProgress();
}

void UpdateFlow::showProgress() {
  const DownloadProgress& progress = *progress_;
  view_.downloaded = updater_text::downloaded(progress.received(), progress.total());
  view_.speed = phase_ == Phase::Paused ? updater_text::pausedSpeed() : updater_text::speed(progress.bytesPerSecond());
  view_.elapsed = updater_text::elapsed(progress.elapsedSeconds());
  view_.remaining = updater_text::remaining(progress.secondsLeft());
  view_.permille = progress.permille();
  steps_->show(view_);
}

void UpdateFlow::onRefresh(std::int64_t nowMs, std::int64_t received) {
  if (phase_ != Phase::Downloading) return;
  progress_->sample(nowMs, received);
  showProgress();
}

void UpdateFlow::onPauseButton(std::int64_t nowMs, std::int64_t received) {
  if (phase_ == Phase::Downloading) {
    phase_ = Phase::Paused;
    steps_->requestPause(true);
    steps_->stopRefresh();
    progress_->sample(nowMs, received);
    progress_->stop(nowMs);
    view_.pauseCaption = updater_text::resumeButton();
    showProgress();
  } else if (phase_ == Phase::Paused) {
    resumeDownload(nowMs, received);
  }
}

void UpdateFlow::onDownloadEnded(DownloadEnd how, std::int64_t nowMs, std::int64_t received) {
  // The flag is cleared whatever the phase: this request is over, and a later resumeDownload must
  // start a new one.
  downloadRunning_ = false;
  if (phase_ != Phase::Downloading && phase_ != Phase::Paused) return;
  const bool paused = phase_ == Phase::Paused;
  switch (how) {
    case DownloadEnd::Paused:
      // Resumed before the request noticed the pause: go on with a new one.
      if (!paused) resumeDownload(nowMs, received);
      return;
    case DownloadEnd::Interrupted:
      // While paused the next resume starts a new request anyway.
      if (paused) return;
      steps_->stopRefresh();
      progress_->sample(nowMs, received);
      progress_->stop(nowMs);
      showProgress();
      if (messages_->show(updater_text::downloadInterrupted(), MessageButtons::RetryCancel, MessageIcon::None) ==
          MessageAnswer::Retry) {
        return resumeDownload(nowMs, received);
      }
      return end(kNotUpdated);
    case DownloadEnd::LengthChanged:
      return fail(updater_text::downloadIncomplete());
    case DownloadEnd::WriteFailed:
      return fail(updater_text::writeFailed(steps_->temporaryFilePath()));
    case DownloadEnd::Complete:
      break;
  }
  // Only a complete download gets here; the last sample fixes the figures shown while the file is
  // checked and replaced.
  steps_->stopRefresh();
  progress_->sample(nowMs, received);
  progress_->stop(nowMs);
  // From here on, onCloseRequest refuses to close the window and the pause button is disabled.
  phase_ = Phase::Replacing;
  view_.pauseEnabled = false;
  showProgress();
  // Any verdict other than Complete ends the update with its own message, and the program has not
  // been touched yet.
  switch (steps_->verifyDownload(progress_->total(), *signature_)) {
    case DownloadVerdict::Incomplete:
      return fail(updater_text::downloadIncomplete());
    case DownloadVerdict::NotExecutable:
      return fail(updater_text::notAnExecutable());
    case DownloadVerdict::WrongMachine:
      return fail(updater_text::wrongMachine());
    case DownloadVerdict::BadSignature:
      return fail(updater_text::badSignature());
    case DownloadVerdict::Complete:
      break;
  }
  replaceAttempts_ = 0;
  tryReplace();
}

void UpdateFlow::tryReplace() {
  if (steps_->replaceTarget()) {
    phase_ = Phase::Starting;
    return steps_->startNewProgram();
  }
  // With kQuietReplaceAttempts at 10, failures 1 to 9 each wait kReplaceRetryMs before
  // onReplaceRetry tries again; the tenth failure asks the user, and Retry starts a fresh count of
  // ten.
  if (++replaceAttempts_ < kQuietReplaceAttempts) return steps_->retryReplaceLater(kReplaceRetryMs);
  if (messages_->show(updater_text::replaceFailed(), MessageButtons::RetryCancel, MessageIcon::None) ==
      MessageAnswer::Retry) {
    replaceAttempts_ = 0;
    return tryReplace();
  }
  end(kNotUpdated);
}

void UpdateFlow::onReplaceRetry() {
  // This is ignored unless the flow is still Replacing, so a retry timer that fires after the end
  // does nothing.
  if (phase_ == Phase::Replacing) tryReplace();
}

void UpdateFlow::onNewProgramStarted(bool started) {
  if (phase_ != Phase::Starting) return;
  if (started) {
    // The old copy is deleted only once the new program is known to be up.
    steps_->discardOldProgram();
    return end(kUpdated);
  }
  // The update fails either way; the message says whether the target holds the old program again,
  // or where the old copy was left.
  if (steps_->restoreOldProgram()) return fail(updater_text::newProgramFailedOldRestored(steps_->targetPath()));
  fail(updater_text::newProgramFailedOldKept(steps_->oldProgramPath()));
}

bool UpdateFlow::onCloseRequest() {
  if (phase_ == Phase::Replacing || phase_ == Phase::Starting) return false;
  // end runs only once; a close after the update ended just lets the window go.
  if (phase_ != Phase::Ended) end(kNotUpdated);
  return true;
}

void UpdateFlow::fail(const std::string& message) {
  steps_->stopRefresh();
  messages_->show(message, MessageButtons::Ok, MessageIcon::None);
  end(kNotUpdated);
}

void UpdateFlow::end(int exitCode) {
  phase_ = Phase::Ended;
  steps_->stopRefresh();
  steps_->end(exitCode);
}

}  // namespace k3
