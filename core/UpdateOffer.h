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
  // `beforePrompt` closes the busy window and lets pending window events run, so the prompt
  // is not hidden behind it.
  UpdateOffer(const AppInfo& appInfo, MessageBoxes& messages, UpdaterLauncher& launcher,
              std::function<void()> beforePrompt)
      : appInfo_(&appInfo), messages_(&messages), launcher_(&launcher), beforePrompt_(std::move(beforePrompt)) {}

  // True when start-up goes on: the service's version is not greater than ours.  Otherwise
  // the update is offered; false whether the user declines it or the updater takes over.
  bool checkForUpdate(const std::string& latestVersion, const std::string& updateUrl);

 private:
  const AppInfo* appInfo_;
  MessageBoxes* messages_;
  UpdaterLauncher* launcher_;
  std::function<void()> beforePrompt_;
};

// A version text as a single-precision number, as it is compared: the leading number of the
// text, 0 for a text that does not start with one.
float versionNumber(const std::string& text);

}  // namespace k3
