/*
 * Splits the words after a command name into positional words, "--name" flags and "--name value"
 * options, using the lists of names each command knows. `parse` classifies each word once and
 * rejects unknown "--" words. The typed readers `number` and `seconds` validate a value only when
 * a command asks for it: they return the command's fallback when the option is absent and nothing
 * when it is malformed, leaving the report to the caller.
 */
#include "Arguments.h"

#include <algorithm>
#include <cwchar>

#include "Console.h"

namespace uidriver {

std::optional<Arguments> Arguments::parse(const std::vector<std::wstring>& words,
                                          const std::vector<std::wstring>& options,
                                          const std::vector<std::wstring>& flags, std::string& error) {
  const auto known = [](const std::vector<std::wstring>& names, const std::wstring& word) {
    return std::find(names.begin(), names.end(), word) != names.end();
  };
  Arguments parsed;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    // Any word not starting with "--", such as "-h" or "-", is positional. Flags are tested before
    // options, so a name in both lists acts as a flag.
    if (word.rfind(L"--", 0) != 0) {
      parsed.positional_.push_back(word);
    } else if (known(flags, word)) {
      parsed.flags_.insert(word);
    } else if (known(options, word)) {
      if (i + 1 == words.size()) {
        error = "option " + toUtf8(word) + " needs a value";
        return std::nullopt;
      }
      // A repeated option keeps its last value. The value word is taken as is, even when it starts
      // with "--".
      parsed.options_[word] = words[++i];
    } else {
      error = "unknown option " + toUtf8(word);
      return std::nullopt;
    }
  }
  return parsed;
}

std::optional<unsigned long> Arguments::number(const std::wstring& name, unsigned long fallback) const {
  const auto found = options_.find(name);
  if (found == options_.end()) return fallback;
  const std::wstring& text = found->second;
  // At most 9 digits, so the largest value is 999999999, which fits a 32-bit unsigned long. Signs,
  // blanks and an empty value are rejected.
  if (text.empty() || text.find_first_not_of(L"0123456789") != std::wstring::npos || text.size() > 9) {
    return std::nullopt;
  }
  return std::wcstoul(text.c_str(), nullptr, 10);
}

std::optional<unsigned long> Arguments::seconds(const std::wstring& name, unsigned long fallbackMs) const {
  const auto found = options_.find(name);
  if (found == options_.end()) return fallbackMs;
  const std::wstring& text = found->second;
  const std::size_t point = text.find(L'.');
  const std::wstring whole = text.substr(0, point);
  const std::wstring fraction = point == std::wstring::npos ? L"" : text.substr(point + 1);
  const auto digitsOnly = [](const std::wstring& part) {
    return part.find_first_not_of(L"0123456789") == std::wstring::npos;
  };
  // For example, "2.5" gives whole "2" and fraction "5", padded to "500", so 2500 ms. "0.05" gives
  // 50 ms, and "3." gives 3000. ".5" is rejected because the whole part is empty. The largest
  // value, 999999.999, gives 999999999 ms.
  if (whole.empty() || whole.size() > 6 || fraction.size() > 3 || !digitsOnly(whole) || !digitsOnly(fraction)) {
    return std::nullopt;
  }
  unsigned long milliseconds = std::wcstoul(whole.c_str(), nullptr, 10) * 1000;
  const std::wstring thousandths = (fraction + L"000").substr(0, 3);
  milliseconds += std::wcstoul(thousandths.c_str(), nullptr, 10);
  return milliseconds;
}

const std::wstring* Arguments::option(const std::wstring& name) const {
  const auto found = options_.find(name);
  // The pointer points into `options_` and stays valid only while this `Arguments` lives.
  return found == options_.end() ? nullptr : &found->second;
}

}  // namespace uidriver
