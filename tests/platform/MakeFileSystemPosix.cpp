#include "platform/posix/PosixFileSystem.h"
#include "tests/platform/MakeFileSystem.h"

namespace k3::test {

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace k3::test
