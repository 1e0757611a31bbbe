#include "core/Application.h"

#include "core/LongLivedObjects.h"
#include "core/text/GbkLiteral.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/UiToolkit.h"

namespace k3 {

Application::Application(PlatformServices platform) : platform_(std::move(platform)) {}

Application::~Application() { cleanUp(); }

void Application::run() {
  objects_ = std::make_unique<LongLivedObjects>();

  updaterPath_ = platform_.files.programDirectory() + "\\更新器.exe"_gbk;
  // A missing updater is the normal case and a failed delete is harmless: the next start tries again.
  if (platform_.files.fileExists(updaterPath_)) platform_.files.deleteFile(updaterPath_);

  objects_->formulaNames->compile();

  appInfo_ = AppInfo::builtIn();
  platform_.ui.loadWindow(appInfo_.shortName, WindowEvents{
                                                  .onCreate = {},
                                                  .onFirstActivate = {},
                                                  .onCloseRequest = [this] { exitProgram(); },
                                                  .onDestroy = {},
                                              });
  platform_.ui.runMessageLoop();
  exitProgram();
}

void Application::exitProgram() {
  cleanUp();
  platform_.terminate(0);
  // terminate does not come back; should a broken platform return, end the process anyway.
  std::abort();
}

void Application::cleanUp() {
  if (!objects_) return;
  objects_->destroyInOrder();
  objects_.reset();
}

}  // namespace k3
