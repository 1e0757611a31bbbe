/*
 * Opens and closes the splash window through the toolkit. The user closing the splash ends the
 * program through the handler, while `close()` destroys the window directly.
 */
#include "mainwindow/SplashScreen.h"

#include "text/GbkLiteral.h"

namespace k3 {

bool SplashWindowHandlers::closeRequested(WindowId) {
  endProgram_();
  return true;  // not reached: ending the program does not come back
}

bool SplashScreen::show(const std::string& caption) {
  if (isOpen()) return false;
  window_ = ui_->loadWindow(splashWindowDesign(), handlers_);
  if (window_ == 0) return false;
  ui_->setText(ui_->control(window_, "标签1"_gbk), caption);
  ui_->setWindowVisible(window_, true);
  // Lets the window paint before the caller goes on with longer work.
  ui_->pumpPendingEvents();
  return true;
}

bool SplashScreen::close() {
  if (!isOpen()) return false;
  ui_->destroyWindow(window_);
  // Resetting to 0 makes isOpen false, so a later show can open a new window.
  window_ = 0;
  return true;
}

}  // namespace k3
