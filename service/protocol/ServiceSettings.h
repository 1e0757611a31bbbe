#pragma once
// What the operator configures about the service's answers.
#include <string>

namespace k3::drawd {

struct ServiceSettings {
  std::string appId = "1401";
  std::string announcedVersion = "1.46";
  std::string releasePath;  // the update download; "" for none
  std::string description = "江苏快3开奖数据服务：每日82期，08:40至22:10每10分钟开奖一次";
};

}  // namespace k3::drawd
