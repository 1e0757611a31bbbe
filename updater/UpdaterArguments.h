#pragma once
// The updater's five command-line arguments, in the order the desktop program passes them.
#include <string>
#include <vector>

namespace k3 {

struct UpdaterArguments {
  std::string shortName;
  std::string currentVersion;
  std::string newestVersion;
  std::string updateUrl;
  std::string executableName;  // a file name in the updater's own folder

  bool operator==(const UpdaterArguments&) const = default;
};

enum class ArgumentsStatus {
  Missing,  // no arguments at all: the updater ends at once
  Valid,
  Invalid,  // `problem` says what is wrong
};

struct ArgumentsReading {
  ArgumentsStatus status = ArgumentsStatus::Missing;
  UpdaterArguments arguments;
  std::string problem;  // GBK, for the user
};

// Reads the arguments after the program's own name (GBK texts).  The executable name must
// be a plain file name ending in ".exe", so that an argument can never make the updater
// overwrite a file outside its folder; the address must be an http or https one.
ArgumentsReading readUpdaterArguments(const std::vector<std::string>& words);

// A name of a file in a folder, without any path: no separators, drive or device syntax.
bool isPlainExecutableName(const std::string& gbkName);

}  // namespace k3
