#pragma once
// Which top-level windows are chat windows of the two messengers: QQ's windows share one
// class with its menus, panels and pop-ups, so titles tell the chats apart.
#include <string>
#include <string_view>
#include <vector>

namespace k3 {

inline constexpr char kQqWindowClass[] = "TXGuiFoundation";
inline constexpr char kWeChatWindowClass[] = "ChatWnd";

// Titles and class names are read as the system's 255-byte text buffer holds them.
inline constexpr std::size_t kWindowTextLimit = 254;

// Titles that are never chats, compared whole; and fragments that mark a title as no chat.
const std::vector<std::string>& excludedTitles();
const std::vector<std::string>& excludedTitleParts();

// False for an excluded title or one that contains an excluded fragment (exact GBK bytes).
bool isChatTitle(const std::string& title);
bool isChatWindowClass(std::string_view className);

// The first kWindowTextLimit bytes of a window text, never ending in half a character.
std::string windowTextAsRead(std::string_view text);

}  // namespace k3
