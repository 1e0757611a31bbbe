/*
 * Reads a whole file in binary mode, or all of standard input for "-"; returns false when the file
 * cannot be opened or a read fails badly.
 */
#include "tools/k3plan/InputFile.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace k3 {

bool readWholeInput(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  text = buffer.str();
  return !file.bad();
}

}  // namespace k3
