#pragma once
// The product's identity and its built-in plan configuration: seven GBK texts, built once at
// start-up and never changed.
#include <string>

namespace k3 {

struct AppInfo {
  std::string appId;
  std::string version;
  std::string shortName;
  std::string fullTitle;
  std::string formulaList;
  std::string plannerConfiguration;
  std::string plannerNames;

  // The record with the built-in values.
  static AppInfo builtIn();
};

}  // namespace k3
