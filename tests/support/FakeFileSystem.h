#pragma once
// An in-memory file system for tests: paths are plain keys.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/FileSystem.h"

namespace k3::test {

class FakeFileSystem : public FileSystem {
 public:
  std::string programDirectory() override { return programDir; }
  std::string programFileName() override { return programName; }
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
    if (diskFullAfter && bytes.size() > *diskFullAfter) {
      files[path] = bytes.substr(0, *diskFullAfter);  // what a plain write leaves on a full disk
      return false;
    }
    files[path] = bytes;
    return true;
  }
  std::optional<std::string> writeFileBeside(const std::string& path, const std::string& bytes) override {
    // The real ones remove what they wrote of a file that did not go in whole.
    if (diskFullAfter && bytes.size() > *diskFullAfter) return std::nullopt;
    const std::string name = path + ".new" + std::to_string(++filesBeside);
    files[name] = bytes;
    return name;
  }
  bool replaceFile(const std::string& replacement, const std::string& target) override {
    const auto found = files.find(replacement);
    if (found == files.end() || readOnly.count(target)) return false;
    files[target] = std::move(found->second);
    files.erase(replacement);
    return true;
  }
  bool setHidden(const std::string& path) override {
    if (!fileExists(path)) return false;
    hidden.insert(path);
    return true;
  }

  std::string programDir = "C:\\k3";
  std::string programName = "k3.exe";
  std::string currentDir = "C:\\work";
  std::map<std::string, std::string> files;
  std::set<std::string> readOnly;
  std::set<std::string> hidden;
  // Every write stops after this many bytes and fails, as on a disk that is full.
  std::optional<std::size_t> diskFullAfter;
  int filesBeside = 0;
};

}  // namespace k3::test
