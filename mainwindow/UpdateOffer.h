#pragma once
// The offer of a newer version before the main window opens.
#include <functional>
#include <string>

namespace k3 {

struct AppInfo;
class MessageBoxes;
class UpdaterLauncher;

class UpdateOffer {
 public:
  // `programFileName`: the running executable's own file name, the one the update replaces
  // ("" when the system cannot say: then the product's name).  `beforePrompt` closes the
  // busy window and lets pending window events run, so the prompt is not hidden behind it.
  // `log` takes a line (GBK) for the developer's eyes.
  UpdateOffer(const AppInfo& appInfo, MessageBoxes& messages, UpdaterLauncher& launcher, std::string programFileName,
              std::function<void()> beforePrompt, std::function<void(const std::string&)> log = {})
      : appInfo_(&appInfo),
        messages_(&messages),
        launcher_(&launcher),
        programFileName_(std::move(programFileName)),
        beforePrompt_(std::move(beforePrompt)),
        log_(std::move(log)) {}

  // True when start-up goes on: the service's version is not greater than ours, or it gave
  // no address the updater can fetch (logged).  Otherwise the update is offered; false
  // whether the user declines it or the updater takes over.
  bool checkForUpdate(const std::string& latestVersion, const std::string& updateUrl);

 private:
  const AppInfo* appInfo_;
  MessageBoxes* messages_;
  UpdaterLauncher* launcher_;
  std::string programFileName_;
  std::function<void()> beforePrompt_;
  std::function<void(const std::string&)> log_;
};

// A version text as a single-precision number, as it is compared: the leading number of the
// text, 0 for a text that does not start with one.
float versionNumber(const std::string& text);

}  // namespace k3
