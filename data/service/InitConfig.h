#pragma once
// The service configuration that the init call delivers.
#include <string>

namespace k3 {

// One text per key of the init reply's data object; a key the reply lacks gives "".
struct InitConfig {
  std::string drawUrl;        // "drawurl": address of every data call
  std::string newIssueUrl;    // "newphase": plain GET whose body is the newest issue number
  std::string advertUrl;      // "advert1": page of the main window's browser box
  std::string advertUrl2;     // "advert2": read, not used
  std::string latestVersion;  // "version": compared by the update check
  std::string updateUrl;      // "proupurl": download address of the update
  std::string seoText;        // "seo": read, not used

  bool operator==(const InitConfig&) const = default;
};

}  // namespace k3
