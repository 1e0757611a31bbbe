#include "groupsend/ChatTitles.h"

#include "text/Gbk.h"
#include "text/GbkLiteral.h"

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

bool isChatTitle(std::u16string_view title) {
  static const std::vector<std::u16string> titles = [] {
    std::vector<std::u16string> wide;
    for (const std::string& excluded : excludedTitles()) wide.push_back(gbkToUtf16(excluded));
    return wide;
  }();
  static const std::vector<std::u16string> parts = [] {
    std::vector<std::u16string> wide;
    for (const std::string& part : excludedTitleParts()) wide.push_back(gbkToUtf16(part));
    return wide;
  }();
  for (const std::u16string& excluded : titles) {
    if (title == excluded) return false;
  }
  for (const std::u16string& part : parts) {
    if (title.find(part) != std::u16string_view::npos) return false;
  }
  return true;
}

bool isChatWindowClass(std::string_view className) {
  return className == kQqWindowClass || className == kWeChatWindowClass;
}

}  // namespace k3
