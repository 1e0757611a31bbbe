#pragma once
// Files on Linux for the command-line tools and the tests.  GBK paths become UTF-8, and '\'
// separates folders like '/', so paths built the Windows way work here unchanged.
#include "platform/FileSystem.h"

namespace k3 {

class PosixFileSystem : public FileSystem {
 public:
  std::string programDirectory() override;
  std::string programFileName() override;
  std::string currentDirectory() override;
  bool fileExists(const std::string& path) override;
  bool deleteFile(const std::string& path) override;
  std::optional<std::string> readFile(const std::string& path) override;
  bool writeFile(const std::string& path, const std::string& bytes) override;
  std::optional<std::string> writeFileBeside(const std::string& path, const std::string& bytes) override;
  // rename(2), after the new file took the old one's permissions.
  bool replaceFile(const std::string& replacement, const std::string& target) override;
  // Linux has no hidden attribute (a leading dot would rename the file): nothing to do.
  bool setHidden(const std::string& path) override;

  // The UTF-8 path that the system calls receive.
  static std::string nativePath(const std::string& gbkPath);
};

}  // namespace k3
