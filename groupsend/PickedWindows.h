#pragma once
// The windows the user picked by pointing at them, remembered in a section of 配置.ini by the
// owning program's image name, the window class and the whole title, so that they are found
// again after a restart:
//
//   [群发选取窗口]
//   1="Other.exe|SomeChatWnd|彩票群〔U+1F600〕"
//
// A character GBK lacks, a control character or a | inside a field is written as 〔U+XXXX〕
// (see utf16ToGbkMarked) and read back as it was; the quotes keep blanks at the ends.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DesktopWindows.h"

namespace k3 {

class FileSystem;

struct PickedWindow {
  std::string processName;  // GBK, compared ignoring ASCII letter case
  std::string className;    // GBK, exact
  std::u16string title;     // whole, exact
  friend bool operator==(const PickedWindow&, const PickedWindow&) = default;
};

// The section's name and the messenger kind picked windows are recorded as (GBK).
std::string pickedWindowsSection();
std::string pickedWindowKind();

PickedWindow pickedWindowOf(const TopLevelWindow& window);
// True when the window is one the user picked: same program, class and title, and shown.
bool isPickedWindow(const PickedWindow& pick, const TopLevelWindow& window);

// The value of one key and back; a value without two | reads as nothing.
std::string pickedWindowValue(const PickedWindow& pick);
std::optional<PickedWindow> pickedWindowFromValue(std::string_view value);

// Reads the section from the settings file's whole text (GBK), in key order; a line that
// cannot be read is passed over.
std::vector<PickedWindow> readPickedWindows(std::string_view settingsText);
// Replaces the section's keys by the picks (1, 2, ...), keeping the rest of the file; false
// when the file could not be written, or could not be read and so must not be replaced.
bool writePickedWindows(FileSystem& files, const std::string& path, const std::vector<PickedWindow>& picks);

}  // namespace k3
