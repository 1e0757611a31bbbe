#pragma once
// The files of an update: the temporary file beside the program that the download fills,
// the program it replaces, and the old program kept beside it until the new one is up.
// Wide paths throughout, so any folder name works.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/ReleaseCrypto.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32Owners.h"
#include "updater/DownloadCheck.h"
#include "updater/ReleaseSignature.h"

namespace k3 {

// The folder of the running program, without a trailing separator.
std::wstring programFolder();

// The machine type in the running program's own file header.
std::uint16_t runningMachine();

class UpdateFiles {
 public:
  // `executableName`: a plain file name (GBK), checked by the argument reading.
  UpdateFiles(const std::wstring& folder, const std::string& executableName);
  ~UpdateFiles();
  UpdateFiles(const UpdateFiles&) = delete;
  UpdateFiles& operator=(const UpdateFiles&) = delete;

  const std::wstring& targetPath() const { return target_; }
  const std::wstring& temporaryPath() const { return temporary_; }
  const std::wstring& oldProgramPath() const { return old_; }

  // Creates the temporary file empty (replacing a leftover one) and keeps it open.
  bool createTemporary();
  HANDLE temporaryHandle() const { return file_.get(); }
  // Its size, its first bytes and its SHA-256 judged against the announced length, the
  // running program's machine and the release's signature of it as `version` under `key`.
  DownloadVerdict verify(std::int64_t announced, const ReleaseSignature& signature, const std::string& version,
                         const EcP256PublicKey& key);
  // Copies the program aside (oldProgramPath) and puts the temporary file in its place in
  // one step, so the program is never half written.  False while the old program still runs.
  bool replaceTarget();
  // Opens the program through the shell, as a double click would, and watches it: true once
  // it waits for input (or still runs after a while), false when it could not be started or
  // ended first.  Waits up to kStartWatchMs.
  bool startTarget();
  static constexpr DWORD kStartWatchMs = 30000;
  // The old program back in place of the new one; false when it cannot be.
  bool restoreOldProgram();
  void discardOldProgram();
  // Closes and deletes the temporary file if this created it and it is still there.
  void discardTemporary();
  // Has the temporary file deleted once its handle closes, while a download may still write
  // to it: at the latest when the updater ends.
  void abandonTemporary();

 private:
  std::wstring target_;
  std::wstring temporary_;
  std::wstring old_;
  UniqueHandle file_;
  bool created_ = false;
};

}  // namespace k3
