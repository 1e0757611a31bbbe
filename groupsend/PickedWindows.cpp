/*
 * Converts picked windows to and from one settings value each and matches them against live
 * top-level windows. Writing turns each GBK field into UTF-16 and back through fieldText, which
 * marks the characters an INI line or the field layout cannot hold. Reading splits the value at
 * its first two | in UTF-16 and unmarks each field. readPickedWindows and writePickedWindows apply
 * this to the whole section; the writer renumbers every key and leaves the rest of the file as it
 * was.
 */
#include "groupsend/PickedWindows.h"

#include <algorithm>
#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/ReplaceFileContents.h"
#include "settings/IniText.h"
#include "text/AsciiCase.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

// A line break would end the INI line, and a | would end the field.
bool markedAnyway(char16_t c) { return c < 0x20 || c == 0x7F || c == u'|'; }

// Collects runs of plain characters and flushes each through utf16ToGbkMarked when a marked
// character or the end is reached, then writes the marked character as its code, e.g. "a|b"
// becomes "a", 〔U+007C〕, "b".
std::string fieldText(std::u16string_view field) {
  std::string text;
  std::size_t run = 0;
  // The loop runs to size inclusive, so the last run is flushed even when no marked character ends
  // it.
  for (std::size_t at = 0; at <= field.size(); ++at) {
    if (at < field.size() && !markedAnyway(field[at])) continue;
    text += utf16ToGbkMarked(field.substr(run, at - run));
    if (at < field.size()) {
      char mark[16];
      std::snprintf(mark, sizeof mark, "U+%04X", static_cast<unsigned>(field[at]));
      text += "〔"_gbk + mark + "〕"_gbk;
    }
    // The next run starts just after the marked character.
    run = at + 1;
  }
  return text;
}

}  // namespace

std::string pickedWindowsSection() { return "群发选取窗口"_gbk; }
std::string pickedWindowKind() { return "选取"_gbk; }

PickedWindow pickedWindowOf(const TopLevelWindow& window) {
  return {window.processName, window.className, window.title};
}

// A hidden window or one of this program's own windows never matches, even with the same program,
// class and title.
bool isPickedWindow(const PickedWindow& pick, const TopLevelWindow& window) {
  return window.visible && !window.ownProgram && equalsIgnoringCase(pick.processName, window.processName) &&
         pick.className == window.className && pick.title == window.title;
}

std::string pickedWindowValue(const PickedWindow& pick) {
  return "\"" + fieldText(gbkToUtf16(pick.processName)) + "|" + fieldText(gbkToUtf16(pick.className)) + "|" +
         fieldText(pick.title) + "\"";
}

std::optional<PickedWindow> pickedWindowFromValue(std::string_view value) {
  // Split as UTF-16: in GBK the byte of | can be the second half of a character.
  const std::u16string text = gbkToUtf16(value);
  const std::size_t first = text.find(u'|');
  // With no first | there is no second one either, so both stay npos and the value is rejected.
  const std::size_t second = first == std::u16string::npos ? first : text.find(u'|', first + 1);
  if (second == std::u16string::npos) return std::nullopt;
  PickedWindow pick;
  pick.processName = utf16ToGbk(unmarkUtf16(std::u16string_view(text).substr(0, first)));
  pick.className = utf16ToGbk(unmarkUtf16(std::u16string_view(text).substr(first + 1, second - first - 1)));
  // Any further | stays in the title; a | written by fieldText is marked and never splits.
  pick.title = unmarkUtf16(std::u16string_view(text).substr(second + 1));
  return pick;
}

std::vector<PickedWindow> readPickedWindows(std::string_view settingsText) {
  const IniText ini(settingsText);
  const std::string section = pickedWindowsSection();
  std::vector<PickedWindow> picks;
  for (const std::string& key : ini.keys(section)) {
    const std::optional<std::string> value = ini.value(section, key);
    if (!value) continue;
    const std::optional<PickedWindow> pick = pickedWindowFromValue(*value);
    // A pick with an empty title is passed over.
    if (!pick || pick->title.empty()) continue;
    // A key written twice by hand names the same window twice.
    if (std::find(picks.begin(), picks.end(), *pick) == picks.end()) picks.push_back(*pick);
  }
  return picks;
}

bool writePickedWindows(FileSystem& files, const std::string& path, const std::vector<PickedWindow>& picks) {
  const std::optional<std::string> bytes = files.readFile(path);
  // A file that is there but cannot be read would lose its other settings if written over.
  if (!bytes && files.fileExists(path)) return false;
  // A missing file starts from empty text, so the section becomes its only content.
  IniText ini(bytes.value_or(std::string()));
  const std::string section = pickedWindowsSection();
  // All old keys go first, so shrinking from three picks to two leaves no stale key 3 behind.
  for (const std::string& key : ini.keys(section)) ini.removeKey(section, key);
  for (std::size_t i = 0; i < picks.size(); ++i)
    ini.setValue(section, std::to_string(i + 1), pickedWindowValue(picks[i]));
  return replaceFileContents(files, path, ini.text());
}

}  // namespace k3
