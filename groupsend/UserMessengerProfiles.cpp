/*
 * Reads the messengers the user adds from the GBK text of the settings file.
 * readUserMessengerProfiles walks the text one line at a time, converts each line to UTF-16, trims
 * it and tracks whether it lies inside the named section. It hands each remaining line to
 * profileOf, which returns either a MessengerProfile or a GBK reason. Accepted profiles and
 * refused lines, with their 1-based numbers, go to separate lists, so one bad line does not stop
 * the others.
 */
#include "groupsend/UserMessengerProfiles.h"

#include <variant>

#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

// Split and trimmed as UTF-16: in GBK the bytes of | and ; can be the second half of a character.
std::u16string trimmed(std::u16string_view text) {
  // Carriage return is blank so that CRLF line ends, split only at \n, leave no trailing \r, and
  // U+3000 is the full-width space.
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\x3000'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

std::vector<std::u16string> split(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    // Each piece is pushed before the separator check, so text without a separator gives one
    // piece, and "a|b|" gives "a", "b" and an empty last piece.
    parts.push_back(trimmed(text.substr(0, at)));
    if (at == std::u16string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::vector<std::u16string> nonEmptyItems(std::u16string_view text) {
  std::vector<std::u16string> items;
  for (std::u16string& item : split(text, u';'))
    if (!item.empty()) items.push_back(std::move(item));
  return items;
}

const std::string& formatHint() {
  static const std::string hint = "，要写成：名字=程序名 | 窗口类 | 不是聊天的标题"_gbk;
  return hint;
}

// The profile of one line, or the reason it is refused.
std::variant<MessengerProfile, std::string> profileOf(std::u16string_view line) {
  const std::size_t equals = line.find(u'=');
  if (equals == std::u16string_view::npos) return "缺少“=”"_gbk + formatHint();
  MessengerProfile profile;
  profile.kind = utf16ToGbkMarked(trimmed(line.substr(0, equals)));
  if (profile.kind.empty()) return "“=”前面没有名字"_gbk + formatHint();
  // Only the part after the first = is split at |, so "x=a.exe | Cls |" gives three fields, and
  // the empty third one adds no titles.
  const std::vector<std::u16string> fields = split(line.substr(equals + 1), u'|');
  if (fields.size() < 2 || fields.size() > 3) return "应当有两到三段，用“|”隔开"_gbk + formatHint();
  for (const std::u16string& program : nonEmptyItems(fields[0])) profile.processNames.push_back(utf16ToGbk(program));
  // Chromium and Qt programs of every kind share their window classes: the program decides.
  if (profile.processNames.empty()) return "没有写程序名（例如 WXWork.exe）"_gbk;
  const std::string windowClass = utf16ToGbk(fields[1]);
  if (windowClass.empty()) return "没有写窗口类"_gbk;
  if (windowClass.size() >= 2 && windowClass.front() == '/' && windowClass.back() == '/') {
    profile.classPattern = classPatternOf(windowClass.substr(1, windowClass.size() - 2));
    if (!profile.classPattern) return "窗口类的模式写得不对："_gbk + windowClass;
  } else {
    profile.windowClass = windowClass;
  }
  // The empty title is excluded on every profile, ahead of any titles the user lists.
  profile.excludedTitles.push_back(u"");
  if (fields.size() == 3) {
    for (std::u16string& title : nonEmptyItems(fields[2])) profile.excludedTitles.push_back(std::move(title));
  }
  return profile;
}

bool isSectionHeader(std::u16string_view line) {
  return line.size() >= 2 && line.front() == u'[' && line.back() == u']';
}

}  // namespace

std::string userMessengerSection() { return "群发聊天程序"_gbk; }

UserMessengerProfiles readUserMessengerProfiles(std::string_view settingsText) {
  const std::u16string section = gbkToUtf16(userMessengerSection());
  UserMessengerProfiles read;
  bool inSection = false;
  int lineNumber = 0;
  // The lineNumber check lets an empty text run the body once; a text ending in \n stops after its
  // last full line, with no extra empty line counted.
  while (!settingsText.empty() || lineNumber == 0) {
    const std::size_t end = settingsText.find('\n');
    const std::u16string line = trimmed(gbkToUtf16(settingsText.substr(0, end)));
    // Without a \n the rest of the text is the last line; otherwise the \n is dropped.
    settingsText.remove_prefix(end == std::string_view::npos ? settingsText.size() : end + 1);
    ++lineNumber;
    if (isSectionHeader(line)) {
      // Any header switches the state, so only the lines between this section's header and the
      // next header are read; the name is trimmed, so spaces inside the brackets still match.
      inSection = trimmed(std::u16string_view(line).substr(1, line.size() - 2)) == section;
      continue;
    }
    // Blank lines and lines starting with ; or # never reach profileOf, so they give no error.
    if (!inSection || line.empty() || line.front() == u';' || line.front() == u'#') continue;
    auto profile = profileOf(line);
    if (auto* reason = std::get_if<std::string>(&profile)) {
      read.errors.push_back({lineNumber, std::move(*reason)});
    } else {
      read.profiles.push_back(std::move(std::get<MessengerProfile>(profile)));
    }
  }
  return read;
}

}  // namespace k3
