#pragma once
// The text of an INI file as other INI readers see it: sections in square brackets, one
// "key=value" line per key.  Works on GBK bytes, so a Chinese section, key or value is kept
// exactly whatever the system code page is.  Lines it does not change are kept as they were.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k3 {

class IniText {
 public:
  IniText() = default;
  // Accepts CR LF and LF line ends alike.
  explicit IniText(std::string_view text);

  // The value of the first such key in the first such section; section and key names match
  // as the Windows profile functions match them (ASCII letters in any case, blanks around
  // the key ignored).  Blanks around the value and one pair of enclosing quotes are dropped.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;

  // Replaces the value of the key, or adds the key at the end of its section, or adds the
  // section at the end of the text.  The value is written byte for byte.
  void setValue(std::string_view section, std::string_view key, std::string_view value);

  // The keys of the first such section, in file order; none when it is missing.
  std::vector<std::string> keys(std::string_view section) const;
  // Removes every line of the key from its section; the rest stays as it was.
  void removeKey(std::string_view section, std::string_view key);

  // Every line ended by CR LF.
  std::string text() const;

 private:
  struct Span {
    std::size_t header;  // index of the section's header line
    std::size_t end;     // one past its last line
  };
  std::optional<Span> findSection(std::string_view section) const;
  // Index of the key's line within the span, if any.
  std::optional<std::size_t> findKey(const Span& span, std::string_view key) const;

  std::vector<std::string> lines_;
};

}  // namespace k3
