#pragma once
// What the update asks of the system: the download in the background, the files, the
// window's texts and timers.  The Win32 updater window provides it; tests record it.
#include <cstdint>
#include <optional>
#include <string>

#include "updater/DownloadCheck.h"
#include "updater/ReleaseSignature.h"

namespace k3 {

// How one download request ended.
enum class DownloadEnd {
  Complete,       // the temporary file holds every announced byte
  Paused,         // stopped on request; the next one resumes
  Interrupted,    // no connection, a time-out, a cut transfer or an error status
  LengthChanged,  // the server now sends a file of another length
  WriteFailed,    // the temporary file could not be written
};

// The window's changing texts.
struct UpdateView {
  std::string downloaded;
  std::string speed;
  std::string elapsed;
  std::string remaining;
  int permille = 0;
  std::string pauseCaption;
  bool pauseEnabled = false;
};

class UpdateSteps {
 public:
  virtual ~UpdateSteps() = default;

  // Asks the address for the file's length in the background; the answer comes as
  // UpdateFlow::onLength.
  virtual void measureLength() = 0;
  // Fetches the release's signature file in the background; it comes as
  // UpdateFlow::onSignature.
  virtual void fetchSignature() = 0;
  virtual bool createTemporaryFile() = 0;
  virtual std::string temporaryFilePath() const = 0;  // GBK
  virtual std::string targetPath() const = 0;         // GBK
  // Where the old program is kept while the new one starts (GBK).
  virtual std::string oldProgramPath() const = 0;
  // Downloads in the background from what the temporary file holds; the end comes as
  // UpdateFlow::onDownloadEnded.
  virtual void startDownload() = 0;
  // Asks the running download to stop at the next read, or, when it has not yet, to go on.
  virtual void requestPause(bool paused) = 0;
  // The downloaded file judged against the announced length and the release's signature.
  virtual DownloadVerdict verifyDownload(std::int64_t announced, const ReleaseSignature& signature) = 0;
  // One attempt to put the temporary file in place of the program, the old program kept
  // aside at oldProgramPath().
  virtual bool replaceTarget() = 0;
  // UpdateFlow::onReplaceRetry after that time.
  virtual void retryReplaceLater(int ms) = 0;
  // Starts the new program and watches it in the background until it is up or has ended;
  // the outcome comes as UpdateFlow::onNewProgramStarted.
  virtual void startNewProgram() = 0;
  // Puts the old program back in place of the new one; false when it cannot.
  virtual bool restoreOldProgram() = 0;
  virtual void discardOldProgram() = 0;
  // UpdateFlow::onRefresh every `ms` until stopped.
  virtual void startRefresh(int ms) = 0;
  virtual void stopRefresh() = 0;
  virtual void show(const UpdateView& view) = 0;
  // Stops any download, removes the temporary file if it is still there, closes the window
  // and ends the updater with that exit code.
  virtual void end(int exitCode) = 0;
};

}  // namespace k3
