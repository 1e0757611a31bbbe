#pragma once
// One key of an INI file read or written at a time, nothing cached: every call reads the file
// afresh, so a change made by hand takes effect at the next read.  Our own editor on GBK
// bytes rather than the Windows profile API, whose wide version converts through the system
// code page and would lose the Chinese section and key names on a non-Chinese system.
#include <string>
#include <string_view>

namespace k3 {

class FileSystem;

// The key's value, or `defaultValue` when the file, the section or the key is missing.
std::string readProfileString(FileSystem& files, const std::string& path, std::string_view section,
                              std::string_view key, const std::string& defaultValue);

// Creates the file, section or key as needed; the rest of the file is kept.  The file is
// replaced in one step, so a write that fails (a full disk) leaves it as it was.  False when
// the file could not be written, or could not be read and so must not be replaced.
bool writeProfileString(FileSystem& files, const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace k3
