#include "platform/win32/system/Win32FileSystem.h"
#include "tests/platform/MakeFileSystem.h"

namespace k3::test {

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace k3::test
