#pragma once
// The process: the long-lived objects in their fixed order, the start-up sequence, the
// message loop, and the one exit operation that runs the clean-up exactly once.
#include <functional>
#include <memory>

#include "core/AppInfo.h"

namespace k3 {

class FileSystem;
class MessageBoxes;
class UiToolkit;
struct LongLivedObjects;

struct PlatformServices {
  FileSystem& files;
  MessageBoxes& messages;
  UiToolkit& ui;
  // Ends the process with the exit code; does not return (std::exit in the real program).
  std::function<void(int)> terminate;
};

class Application {
 public:
  explicit Application(PlatformServices platform);
  ~Application();

  // Start-up steps 1 to 8: creates the objects, removes a leftover updater, loads the main
  // window and runs the message loop.  Ends through exitProgram.
  void run();

  // The exit operation of every path that ends the program: clean-up, then exit code 0.
  [[noreturn]] void exitProgram();

  // The clean-up alone; a second call does nothing.
  void cleanUp();

  const AppInfo& appInfo() const { return appInfo_; }
  const std::string& updaterPath() const { return updaterPath_; }
  LongLivedObjects* objects() { return objects_.get(); }

 private:
  PlatformServices platform_;
  std::unique_ptr<LongLivedObjects> objects_;
  AppInfo appInfo_;
  std::string updaterPath_;
};

}  // namespace k3
