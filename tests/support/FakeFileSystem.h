#pragma once
// An in-memory file system for tests: paths are plain keys.
#include <map>
#include <set>
#include <string>

#include "platform/FileSystem.h"

namespace k3::test {

class FakeFileSystem : public FileSystem {
 public:
  std::string programDirectory() override { return programDir; }
  std::string currentDirectory() override { return currentDir; }
  bool fileExists(const std::string& path) override { return files.count(path) != 0; }
  bool deleteFile(const std::string& path) override {
    if (readOnly.count(path)) return false;
    return files.erase(path) != 0;
  }
  std::optional<std::string> readFile(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  bool writeFile(const std::string& path, const std::string& bytes) override {
    if (readOnly.count(path)) return false;
    files[path] = bytes;
    return true;
  }
  bool setHidden(const std::string& path) override {
    if (!fileExists(path)) return false;
    hidden.insert(path);
    return true;
  }

  std::string programDir = "C:\\k3";
  std::string currentDir = "C:\\work";
  std::map<std::string, std::string> files;
  std::set<std::string> readOnly;
  std::set<std::string> hidden;
};

}  // namespace k3::test
