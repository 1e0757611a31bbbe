#pragma once
// Regular expressions over GBK text (ECMAScript syntax: capture and non-capturing groups,
// classes of Chinese characters).  Matching runs on code points, so a class such as
// [个十百] means three characters, not six bytes.  "." matches anything but a line feed.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k3 {

struct PatternMatch {
  // groups[0] is the whole match, groups[i] capture group i ("" when it took no part).
  std::vector<std::string> groups;
  std::size_t offset = 0;  // byte offset of the match in the searched text
  const std::string& text() const { return groups[0]; }
};

class Pattern {
 public:
  // A pattern that does not compile never matches.
  explicit Pattern(std::string_view gbkPattern);
  ~Pattern();
  Pattern(Pattern&&) noexcept;
  Pattern& operator=(Pattern&&) noexcept;

  bool valid() const;
  std::optional<PatternMatch> matchWhole(std::string_view gbkText) const;
  std::optional<PatternMatch> search(std::string_view gbkText) const;
  std::vector<PatternMatch> searchAll(std::string_view gbkText) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace k3
