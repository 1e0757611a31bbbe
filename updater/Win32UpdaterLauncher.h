#pragma once
// The hand-off to the updater: writes the updater that the program carries as a resource
// beside the program, unless a file is there already, and starts it with the update's
// command line, without waiting for it.
#include <string>

#include "platform/UpdaterLauncher.h"
#include "updater/UpdaterResource.h"

namespace k3 {

class MessageBoxes;

class Win32UpdaterLauncher : public UpdaterLauncher {
 public:
  // `updaterPath`: where the updater goes; `resourceId`: its RCDATA resource in this program.
  Win32UpdaterLauncher(MessageBoxes& messages, std::wstring updaterPath, int resourceId = K3_UPDATER_RESOURCE_ID)
      : messages_(&messages), updaterPath_(std::move(updaterPath)), resourceId_(resourceId) {}

  // "更新器.exe" in the running program's folder.
  static std::wstring updaterBesideProgram();

  // When the updater cannot be written or started the user is told so; the program ends
  // either way and makes the offer again at its next start.
  void launchUpdater(const std::string& shortName, const std::string& currentVersion, const std::string& newestVersion,
                     const std::string& updateUrl, const std::string& executableName) override;

 private:
  // Writes the resource to a new file at updaterPath_; true also when a file is there.
  bool writeUpdater() const;

  MessageBoxes* messages_;
  std::wstring updaterPath_;
  int resourceId_;
};

}  // namespace k3
