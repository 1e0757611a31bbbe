#include "settings/ProfileFile.h"

#include <optional>

#include "platform/FileSystem.h"
#include "platform/ReplaceFileContents.h"
#include "settings/IniText.h"

namespace k3 {

std::string readProfileString(FileSystem& files, const std::string& path, std::string_view section,
                              std::string_view key, const std::string& defaultValue) {
  const std::optional<std::string> bytes = files.readFile(path);
  if (!bytes) return defaultValue;
  return IniText(*bytes).value(section, key).value_or(defaultValue);
}

bool writeProfileString(FileSystem& files, const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::optional<std::string> bytes = files.readFile(path);
  // A file that is there but cannot be read would lose its other settings if written over.
  if (!bytes && files.fileExists(path)) return false;
  IniText ini(bytes.value_or(std::string()));
  ini.setValue(section, key, value);
  return replaceFileContents(files, path, ini.text());
}

}  // namespace k3
