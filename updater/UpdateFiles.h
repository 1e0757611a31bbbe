#pragma once
// The files of an update: the temporary file beside the program that the download fills,
// and the program it replaces.  Wide paths throughout, so any folder name works.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Owners.h"
#include "updater/DownloadCheck.h"

namespace k3 {

// The folder of the running program, without a trailing separator.
std::wstring programFolder();

class UpdateFiles {
 public:
  // `executableName`: a plain file name (GBK), checked by the argument reading.
  UpdateFiles(const std::wstring& folder, const std::string& executableName);
  ~UpdateFiles();
  UpdateFiles(const UpdateFiles&) = delete;
  UpdateFiles& operator=(const UpdateFiles&) = delete;

  const std::wstring& targetPath() const { return target_; }
  const std::wstring& temporaryPath() const { return temporary_; }

  // Creates the temporary file empty (replacing a leftover one) and keeps it open.
  bool createTemporary();
  HANDLE temporaryHandle() const { return file_.get(); }
  // Its size and its first bytes judged against the announced length.
  DownloadVerdict verify(std::int64_t announced);
  // Closes the temporary file and puts it in place of the program in one step, so the
  // program is never half written.  False while the old program still runs.
  bool replaceTarget();
  // Opens the program through the shell, as a double click would.
  bool startTarget();
  // Closes and deletes the temporary file if this created it and it is still there.
  void discardTemporary();
  // Has the temporary file deleted once its handle closes, while a download may still write
  // to it: at the latest when the updater ends.
  void abandonTemporary();

 private:
  std::wstring target_;
  std::wstring temporary_;
  UniqueHandle file_;
  bool created_ = false;
};

}  // namespace k3
