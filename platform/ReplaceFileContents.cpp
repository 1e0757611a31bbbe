#include "platform/ReplaceFileContents.h"

#include <optional>

#include "platform/FileSystem.h"

namespace k3 {

bool replaceFileContents(FileSystem& files, const std::string& path, const std::string& bytes) {
  const std::optional<std::string> written = files.writeFileBeside(path, bytes);
  if (!written) return false;
  if (files.replaceFile(*written, path)) return true;
  files.deleteFile(*written);
  return false;
}

}  // namespace k3
