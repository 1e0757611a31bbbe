#pragma once
// The real file system of the build under test.
#include <memory>

#include "platform/FileSystem.h"

namespace k3::test {

std::unique_ptr<FileSystem> makeFileSystem();

}  // namespace k3::test
