#pragma once
// The main window's settings in 配置.ini: the section named after the product's short name.
#include <string>

namespace k3 {

class FileSystem;

// The settings file of a current directory.
std::string settingsPathIn(const std::string& directory);

class SettingsFile {
 public:
  // Keeps references: the path is set when the main window is created and the section when
  // the application information is built, both after this object exists.
  SettingsFile(FileSystem& files, const std::string& path, const std::string& section)
      : files_(&files), path_(&path), section_(&section) {}

  std::string readSetting(const std::string& key, const std::string& defaultValue) const;
  // A failed write is ignored: the program goes on with the value it has in memory.
  void writeSetting(const std::string& key, const std::string& value);

 private:
  FileSystem* files_;
  const std::string* path_;
  const std::string* section_;
};

}  // namespace k3
