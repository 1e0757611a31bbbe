#pragma once
// Which top-level windows are chat windows of the two messengers: QQ's windows share one
// class with its menus, panels and pop-ups, so titles tell the chats apart.
#include <string>
#include <string_view>
#include <vector>

namespace k3 {

inline constexpr char kQqWindowClass[] = "TXGuiFoundation";
inline constexpr char kWeChatWindowClass[] = "ChatWnd";

// Titles that are never chats, compared whole; and fragments that mark a title as no chat.
const std::vector<std::string>& excludedTitles();
const std::vector<std::string>& excludedTitleParts();

// False for an excluded title or one that contains an excluded fragment (exact characters,
// case-sensitive).
bool isChatTitle(std::u16string_view title);
bool isChatWindowClass(std::string_view className);

}  // namespace k3
