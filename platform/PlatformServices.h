#pragma once
// The operating system as the program meets it, passed in by the entry: the real Windows
// services in the program, in-memory fakes in the tests.
#include <functional>
#include <memory>
#include <string>

namespace k3 {

class BackgroundWork;
class Clipboard;
class Clock;
class DesktopWindows;
class FileSystem;
class HttpClient;
class MessageBoxes;
class Shell;
class UiToolkit;
class UpdaterLauncher;

struct PlatformServices {
  FileSystem& files;
  MessageBoxes& messages;
  UiToolkit& ui;
  HttpClient& http;
  Clock& clock;
  Clipboard& clipboard;
  Shell& shell;
  // The other programs' windows: the chat windows the group send delivers to.
  DesktopWindows& desktop;
  // Ends the process with the exit code; does not return (std::exit in the real program).
  std::function<void(int)> terminate;
  // Makes the hand-off to the updater program.  Without one (a platform that carries no
  // updater) the program tells the user where the new version is instead.
  std::function<std::unique_ptr<UpdaterLauncher>()> makeUpdaterLauncher = nullptr;
  // A line (GBK) for the developer: the debugger's output in the program.  None: dropped.
  std::function<void(const std::string&)> log = nullptr;
  // The network worker of the data service's calls.  None: a thread of its own that posts its
  // results through `ui` (the program's); the tests' fakes answer on the test's thread.
  std::function<std::unique_ptr<BackgroundWork>()> makeNetworkWorker = nullptr;
};

}  // namespace k3
