#include "app/Application.h"

#include <cstdlib>

#include "app/LongLivedObjects.h"
#include "mainwindow/MainWindowHandlers.h"
#include "plan/FormulaNameDispatch.h"
#include "platform/FileSystem.h"
#include "platform/UiToolkit.h"
#include "platform/WindowDesign.h"
#include "settings/AppInfo.h"
#include "text/GbkLiteral.h"

namespace k3 {

Application::Application(PlatformServices platform) : platform_(std::move(platform)) {}

Application::~Application() { cleanUp(); }

void Application::run() {
  objects_ = std::make_unique<LongLivedObjects>(platform_, [this] { exitProgram(); });

  updaterPath_ = platform_.files.programDirectory() + "\\更新器.exe"_gbk;
  // A missing updater is the normal case and a failed delete is harmless: the next start tries again.
  if (platform_.files.fileExists(updaterPath_)) platform_.files.deleteFile(updaterPath_);

  objects_->first.formulaNames->compile();

  *objects_->first.appInfo = AppInfo::builtIn();
  // Creating the window runs its creation handler, and with it the window's start-up.
  MainWindowHandlers handlers(*objects_->mainWindowParts, *objects_->controller);
  platform_.ui.loadWindow(mainWindowDesign(), handlers);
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
