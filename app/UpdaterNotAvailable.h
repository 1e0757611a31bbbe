#pragma once
// The update hand-off of a platform that carries no updater program (the in-memory
// platform of the tests): it tells the user where the new version is, and the program then
// ends as it would after starting the updater.
#include "platform/MessageBoxes.h"
#include "platform/UpdaterLauncher.h"
#include "text/GbkLiteral.h"

namespace k3 {

class UpdaterNotAvailable : public UpdaterLauncher {
 public:
  explicit UpdaterNotAvailable(MessageBoxes& messages) : messages_(&messages) {}

  void launchUpdater(const std::string&, const std::string&, const std::string& newestVersion,
                     const std::string& updateUrl, const std::string&) override {
    messages_->show("此版本还不能自动更新，请手动下载新版本 "_gbk + newestVersion + "：\r\n"_gbk + updateUrl,
                    MessageButtons::Ok, MessageIcon::None);
  }

 private:
  MessageBoxes* messages_;
};

}  // namespace k3
