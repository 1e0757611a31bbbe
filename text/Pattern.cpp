#include "text/Pattern.h"

#include <regex>

#include "text/Gbk.h"

namespace k3 {
namespace {

// The standard library has no regex traits for char16_t; wchar_t holds any code point of
// code page 936 (all lie in the basic plane) on both 16- and 32-bit wchar_t platforms.
std::wstring toWide(std::string_view gbk) {
  const std::u16string utf16 = gbkToUtf16(gbk);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string toGbk(std::wstring_view wide) { return utf16ToGbk(std::u16string(wide.begin(), wide.end())); }

// "." matches any character but a line feed, as in Perl-style engines, so that patterns
// written for lines work on CR LF texts; ECMAScript's own "." would also stop at CR.
std::wstring dotExceptLineFeed(const std::wstring& pattern) {
  std::wstring out;
  bool inClass = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    if (c == L'\\' && i + 1 < pattern.size()) {
      out += c;
      out += pattern[++i];
    } else if (inClass) {
      out += c;
      if (c == L']') inClass = false;
    } else if (c == L'[') {
      out += c;
      inClass = true;
      // A ']' right after '[' or '[^' belongs to the class.
      if (i + 1 < pattern.size() && pattern[i + 1] == L'^') out += pattern[++i];
      if (i + 1 < pattern.size() && pattern[i + 1] == L']') out += pattern[++i];
    } else if (c == L'.') {
      out += L"[^\n]";
    } else {
      out += c;
    }
  }
  return out;
}

PatternMatch convert(const std::wsmatch& match, const std::wstring& subject) {
  PatternMatch out;
  out.groups.reserve(match.size());
  for (const auto& group : match) out.groups.push_back(group.matched ? toGbk(group.str()) : std::string());
  out.offset = toGbk(std::wstring_view(subject).substr(0, static_cast<std::size_t>(match.position(0)))).size();
  return out;
}

}  // namespace

struct Pattern::Compiled {
  std::wregex regex;
};

Pattern::Pattern(std::string_view gbkPattern) {
  try {
    compiled_ = std::make_unique<Compiled>(
        Compiled{std::wregex(dotExceptLineFeed(toWide(gbkPattern)), std::regex::ECMAScript)});
  } catch (const std::regex_error&) {
    compiled_.reset();
  }
}

Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

bool Pattern::valid() const { return compiled_ != nullptr; }

std::optional<PatternMatch> Pattern::matchWhole(std::string_view gbkText) const {
  if (!compiled_) return std::nullopt;
  const std::wstring subject = toWide(gbkText);
  std::wsmatch match;
  if (!std::regex_match(subject, match, compiled_->regex)) return std::nullopt;
  return convert(match, subject);
}

std::optional<PatternMatch> Pattern::search(std::string_view gbkText) const {
  if (!compiled_) return std::nullopt;
  const std::wstring subject = toWide(gbkText);
  std::wsmatch match;
  if (!std::regex_search(subject, match, compiled_->regex)) return std::nullopt;
  return convert(match, subject);
}

std::vector<PatternMatch> Pattern::searchAll(std::string_view gbkText) const {
  std::vector<PatternMatch> matches;
  if (!compiled_) return matches;
  const std::wstring subject = toWide(gbkText);
  for (std::wsregex_iterator it(subject.begin(), subject.end(), compiled_->regex), end; it != end; ++it) {
    matches.push_back(convert(*it, subject));
  }
  return matches;
}

}  // namespace k3
