// The INI editor as a round trip.  Input: the file's text, then section, key and value to
// write and a second section and key to watch, separated by NUL bytes.  What it writes must
// read back the same from the text it produces, and no other key may change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/IniText.h"

namespace {

std::vector<std::string_view> fields(std::string_view input, std::size_t count) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < count) {
    const std::size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    out.push_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  out.push_back(input);
  out.resize(count);
  return out;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whole GBK characters and no control characters: what the program writes.
bool isPlainGbk(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || c == 0x80 || c == 0xFF) return false;
    if (c >= 0x81) {
      if (i + 1 == text.size()) return false;
      const auto trail = static_cast<unsigned char>(text[++i]);
      if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
  }
  return true;
}

bool isName(std::string_view name, bool isSection) {
  name = trimBlanks(name);
  if (name.empty() || !isPlainGbk(name)) return false;
  if (isSection) return name.find(']') == std::string_view::npos;
  return name.find('=') == std::string_view::npos && name.front() != ';' && name.front() != '[';
}

// A value read back as written: no blanks around it and no enclosing quotes to drop.
bool isPlainValue(std::string_view value) {
  if (!isPlainGbk(value) || trimBlanks(value) != value) return false;
  return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front());
}

// Conservative: names that differ here differ for the editor too.
bool namesDiffer(std::string_view a, std::string_view b) {
  a = trimBlanks(a);
  b = trimBlanks(b);
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto f = fields(std::string_view(reinterpret_cast<const char*>(data), size), 6);
  const std::string_view section = f[1], key = f[2], value = f[3], watchedSection = f[4], watchedKey = f[5];

  k3::IniText ini(f[0]);
  // Reading what it wrote changes nothing.
  const std::string original = ini.text();
  if (k3::IniText(original).text() != original) std::abort();

  const std::optional<std::string> watched = ini.value(watchedSection, watchedKey);
  ini.setValue(section, key, value);
  const k3::IniText reread(ini.text());
  // Every caller writes names and values of its own without line breaks; one with a line
  // break is written as it is and becomes more lines.
  const bool oneLine = (std::string(section) + std::string(key) + std::string(value)).find('\n') == std::string::npos;
  if (oneLine && reread.text() != ini.text()) std::abort();
  if (isName(section, true) && isName(key, false) && isPlainValue(value) && reread.value(section, key) != value) {
    std::abort();
  }
  if (namesDiffer(section, watchedSection) || namesDiffer(key, watchedKey)) {
    if (isName(section, true) && isName(key, false) && isPlainGbk(value) &&
        reread.value(watchedSection, watchedKey) != watched) {
      std::abort();
    }
  }
  return 0;
}
