#pragma once
// Files as the program sees them.  Paths are GBK texts; on Windows they use '\', and the
// POSIX implementation accepts '\' as a separator too, so the same path rules work in tests.
#include <optional>
#include <string>

namespace k3 {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::string programDirectory() = 0;  // folder of the running executable, no trailing separator
  virtual std::string programFileName() = 0;   // the running executable's file name, without folder; "" if unknown
  virtual std::string currentDirectory() = 0;  // no trailing separator
  virtual bool fileExists(const std::string& path) = 0;
  virtual bool deleteFile(const std::string& path) = 0;
  virtual std::optional<std::string> readFile(const std::string& path) = 0;
  // Creates or replaces the file; false when it could not be written completely, and then
  // part of the bytes may be there: a file that must stay whole goes through
  // replaceFileContents.
  virtual bool writeFile(const std::string& path, const std::string& bytes) = 0;
  // Writes the bytes to a new file of a name of its own in the folder of `path` and makes sure
  // they reached the disk.  Its path, or nothing (and no file left) when they could not all be
  // written.
  virtual std::optional<std::string> writeFileBeside(const std::string& path, const std::string& bytes) = 0;
  // Puts `replacement` in the place of `target` in one step, creating target when missing:
  // target holds either its old bytes or all of the new ones, also after a crash or a power
  // cut.  Target keeps its hidden attribute; a file that may not be written is not replaced.
  // False, with both files as they were, when it fails.
  virtual bool replaceFile(const std::string& replacement, const std::string& target) = 0;
  // Adds the bytes at the end, creating the file when missing; what was there is never
  // rewritten.  False when they could not be written completely.
  virtual bool appendFile(const std::string& path, const std::string& bytes) {
    return writeFile(path, readFile(path).value_or(std::string()) + bytes);
  }
  virtual bool setHidden(const std::string& path) = 0;
};

}  // namespace k3
