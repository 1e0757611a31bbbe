// The desktop program's entry: the real Windows services, handed to the application.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Application.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/clipboard/Win32Clipboard.h"
#include "platform/win32/desktop/Win32DesktopWindows.h"
#include "platform/win32/desktop/Win32Shell.h"
#include "platform/win32/net/Win32HttpClient.h"
#include "platform/win32/system/Win32Clock.h"
#include "platform/win32/system/Win32FileSystem.h"
#include "platform/win32/ui/Win32MessageBoxes.h"
#include "platform/win32/ui/Win32UiToolkit.h"
#include "settings/AppInfo.h"
#include "updater/Win32UpdaterLauncher.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  k3::Win32FileSystem files;
  k3::Win32MessageBoxes messages(k3::AppInfo::builtIn().shortName);
  k3::Win32UiToolkit ui(instance);
  k3::Win32HttpClient http;
  k3::Win32Clock clock;
  k3::Win32Clipboard clipboard;
  k3::Win32Shell shell;
  k3::Win32DesktopWindows desktop;
  k3::Application application(k3::PlatformServices{
      .files = files,
      .messages = messages,
      .ui = ui,
      .http = http,
      .clock = clock,
      .clipboard = clipboard,
      .shell = shell,
      .desktop = desktop,
      // Called after the clean-up, possibly from inside a window procedure: end right here.
      .terminate =
          [](int code) {
            std::fflush(nullptr);
            std::exit(code);
          },
      .makeUpdaterLauncher =
          [&messages] {
            return std::make_unique<k3::Win32UpdaterLauncher>(messages,
                                                              k3::Win32UpdaterLauncher::updaterBesideProgram());
          },
      .log = [](const std::string& line) { ::OutputDebugStringW(k3::toWide("k3: " + line + "\n").c_str()); },
  });
  application.run();
  return 0;
}
