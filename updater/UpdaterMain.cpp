// The updater program: started by the desktop program with five arguments, it downloads
// the new version, puts it in place of the old one and starts it.
#include <windows.h>
// The shell's and common controls' declarations need the Windows types first.
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Owners.h"
#include "platform/win32/ui/Win32MessageBoxes.h"
#include "updater/UpdateFiles.h"
#include "updater/UpdaterArguments.h"
#include "updater/UpdaterTexts.h"
#include "updater/UpdaterWindow.h"

namespace {

constexpr int kBadArguments = 2;
// Gives the shell a moment with the new program before the updater is gone.
constexpr DWORD kEndWaitMs = 200;
// A paused download stops within a tenth of a second; a request that waits for the server
// does not.
constexpr DWORD kLastWorkWaitMs = 300;

// The arguments after the program's name, as the system splits the command line.
std::vector<std::string> commandLineWords() {
  int count = 0;
  const k3::LocalMemory<LPWSTR> words(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> result;
  if (!words) return result;
  for (int i = 1; i < count; ++i) result.push_back(k3::fromWide(words.get()[i]));
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const k3::ArgumentsReading reading = k3::readUpdaterArguments(commandLineWords());
  if (reading.status == k3::ArgumentsStatus::Missing) return 0;
  if (reading.status == k3::ArgumentsStatus::Invalid) {
    k3::Win32MessageBoxes(k3::updater_text::badArgumentsCaption())
        .show(k3::updater_text::badArguments(reading.problem), k3::MessageButtons::Ok, k3::MessageIcon::None);
    return kBadArguments;
  }

  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  int exitCode = k3::UpdateFlow::kNotUpdated;
  {
    k3::UpdaterWindow window(instance, reading.arguments, k3::programFolder());
    if (!window.open()) return exitCode;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      // Tab moves between the speed limit and the button.
      if (window.hwnd() && ::IsDialogMessageW(window.hwnd(), &message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    exitCode = window.exitCode();
    // A request still waiting for the server would hold the updater for its time-outs after
    // the user closed it: the system ends it with the process.
    if (!window.finishWork(kLastWorkWaitMs)) ::ExitProcess(static_cast<UINT>(exitCode));
  }
  if (exitCode == k3::UpdateFlow::kUpdated) ::Sleep(kEndWaitMs);
  return exitCode;
}
