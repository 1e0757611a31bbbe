#pragma once
// Rewriting a file that must never be left half written, such as the settings: a full disk
// or a crash in the middle of writing it over would lose what it held.
#include <string>

namespace k3 {

class FileSystem;

// Writes the bytes to a new file beside `path` and puts that in the old one's place in one
// step.  The file then holds the bytes, or, when that fails (false), its old bytes: never a
// part of either, and no other file is left behind.
bool replaceFileContents(FileSystem& files, const std::string& path, const std::string& bytes);

}  // namespace k3
