#pragma once
// Files through the wide Windows APIs; GBK paths are converted with our own table.
#include <string>

#include "platform/FileSystem.h"

namespace k3 {

// The running program's full file name; empty (and logged) when Windows cannot say.
std::wstring runningProgramPath();

class Win32FileSystem : public FileSystem {
 public:
  std::string programDirectory() override;
  std::string programFileName() override;
  std::string currentDirectory() override;
  bool fileExists(const std::string& path) override;
  bool deleteFile(const std::string& path) override;
  std::optional<std::string> readFile(const std::string& path) override;
  bool writeFile(const std::string& path, const std::string& bytes) override;
  bool appendFile(const std::string& path, const std::string& bytes) override;
  std::optional<std::string> writeFileBeside(const std::string& path, const std::string& bytes) override;
  // ReplaceFileW over an existing file, which keeps its identity (creation time, security);
  // MoveFileExW with write-through where there is none.
  bool replaceFile(const std::string& replacement, const std::string& target) override;
  bool setHidden(const std::string& path) override;
};

}  // namespace k3
