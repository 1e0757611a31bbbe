#pragma once
// Hands the program over to the separate updater: writes it out beside the executable when
// it is not there yet and starts it with the update's command line.
#include <string>

namespace k3 {

class UpdaterLauncher {
 public:
  virtual ~UpdaterLauncher() = default;
  // The five texts of the updater's command line, in its order.
  virtual void launchUpdater(const std::string& shortName, const std::string& currentVersion,
                             const std::string& newestVersion, const std::string& updateUrl,
                             const std::string& executableName) = 0;
};

}  // namespace k3
