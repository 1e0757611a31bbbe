#include "settings/AppInfo.h"

#include "text/GbkLiteral.h"

// A build for the update tests may carry another version text (K3_VERSION_OVERRIDE).
#ifndef K3_VERSION_TEXT
#define K3_VERSION_TEXT "1.46"
#endif

namespace k3 {

AppInfo AppInfo::builtIn() {
  return AppInfo{
      .appId = "1401",
      .version = K3_VERSION_TEXT,
      .shortName = "曜衡江苏快3全能版"_gbk,
      .fullTitle = "曜衡江苏快3计划全能版"_gbk,
      .formulaList =
          "和值大小 和值单双 独胆定1码 独胆定2码 个位定2码\r\n"
          "个位定3码 个位定4码 十位定2码 十位定3码 十位定4码\r\n"
          "百位定2码 百位定3码 百位定4码 三不同号通选 二不同号\r\n"
          "二同号复选"_gbk,
      // "个位定2码 " and "十位定4码 " keep their trailing space: it is part of the value.
      .plannerConfiguration =
          "<红马计划>\r\n[3]\r\n和值大小\r\n和值单双\r\n独胆定1码\r\n独胆定2码\r\n"
          "个位定2码 \r\n个位定3码\r\n个位定4码\r\n十位定2码\r\n十位定3码\r\n"
          "十位定4码 \r\n百位定2码\r\n百位定3码\r\n百位定4码\r\n三不同号通选\r\n"
          "二不同号\r\n二同号复选"_gbk,
      .plannerNames = "红马计划 超神计划 蓝爵计划 神龙计划 必中计划 发财计划 财神计划 九天计划"_gbk,
  };
}

}  // namespace k3
