#pragma once
// The command line after the command name: positional words, "--name value" options and
// "--name" flags.  Each command says which options and flags it knows.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace uidriver {

class Arguments {
 public:
  // Empty when a word starting with "--" is not known or an option lacks its value; the
  // reason is in `error`.
  static std::optional<Arguments> parse(const std::vector<std::wstring>& words,
                                        const std::vector<std::wstring>& options,
                                        const std::vector<std::wstring>& flags, std::string& error);

  const std::vector<std::wstring>& positional() const { return positional_; }
  bool hasFlag(const std::wstring& name) const { return flags_.contains(name); }
  // The option's value as a non-negative number; `fallback` when absent, empty when malformed.
  std::optional<unsigned long> number(const std::wstring& name, unsigned long fallback) const;
  // The option's value in seconds ("2" or "0.5") as milliseconds; `fallbackMs` when absent,
  // empty when malformed.
  std::optional<unsigned long> seconds(const std::wstring& name, unsigned long fallbackMs) const;
  // The option's value; null when absent.
  const std::wstring* option(const std::wstring& name) const;

 private:
  std::vector<std::wstring> positional_;
  std::map<std::wstring, std::wstring> options_;
  std::set<std::wstring> flags_;
};

}  // namespace uidriver
