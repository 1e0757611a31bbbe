/*
 * Reads and writes one key of the settings section through readProfileString and
 * writeProfileString, looking up the stored path and section afresh at each call.
 */
#include "settings/SettingsFile.h"

#include "settings/ProfileFile.h"
#include "text/GbkLiteral.h"

namespace k3 {

std::string settingsPathIn(const std::string& directory) { return directory + "\\配置.ini"_gbk; }

std::string SettingsFile::readSetting(const std::string& key, const std::string& defaultValue) const {
  return readProfileString(*files_, *path_, *section_, key, defaultValue);
}

void SettingsFile::writeSetting(const std::string& key, const std::string& value) {
  writeProfileString(*files_, *path_, *section_, key, value);
}

}  // namespace k3
