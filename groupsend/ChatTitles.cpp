#include "groupsend/ChatTitles.h"

#include "text/Cp936.h"
#include "text/GbkLiteral.h"
#include "text/GbkString.h"

namespace k3 {

const std::vector<std::string>& excludedTitles() {
  static const std::vector<std::string> titles{"TXMenuWindow",
                                               "TXFloatingWnd",
                                               "",
                                               "QQ",
                                               "游戏加速中"_gbk,
                                               "实时加速工具"_gbk,
                                               "小火箭通用加速"_gbk,
                                               "小火箭游戏加速"_gbk,
                                               "登录电脑管家"_gbk,
                                               "限速提示"_gbk,
                                               "TxDragWindow",
                                               "验证消息"_gbk,
                                               "添加"_gbk};
  return titles;
}

const std::vector<std::string>& excludedTitleParts() {
  static const std::vector<std::string> parts{"加速小火箭"_gbk, "电脑管家"_gbk};
  return parts;
}

bool isChatTitle(const std::string& title) {
  for (const std::string& excluded : excludedTitles()) {
    if (title == excluded) return false;
  }
  for (const std::string& part : excludedTitleParts()) {
    if (gbkFind(title, part) != kNotFound) return false;
  }
  return true;
}

bool isChatWindowClass(std::string_view className) {
  return className == kQqWindowClass || className == kWeChatWindowClass;
}

std::string windowTextAsRead(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size()) {
    const bool pair = cp936::isLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size();
    const std::size_t next = end + (pair ? 2 : 1);
    if (next > kWindowTextLimit) break;
    end = next;
  }
  return std::string(text.substr(0, end));
}

}  // namespace k3
