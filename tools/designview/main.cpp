// designview MainWindow|SplashWindow|GroupSendWindow [--caption TEXT]
// Opens the built-in design with sample contents; ends when the window is closed.
#include <windows.h>
// The shell's declarations need the Windows types first.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "SampleWindows.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Owners.h"
#include "platform/win32/ui/Win32MessageBoxes.h"
#include "platform/win32/ui/Win32UiToolkit.h"

namespace {

// Any name other than the three known designs gives null, which wWinMain reports as a usage error.
const k3::WindowDesign* designNamed(const std::wstring& name) {
  if (name == L"MainWindow") return &k3::mainWindowDesign();
  if (name == L"SplashWindow") return &k3::splashWindowDesign();
  if (name == L"GroupSendWindow") return &k3::groupSendWindowDesign();
  return nullptr;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int count = 0;
  const k3::LocalMemory<wchar_t*> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
  wchar_t** const words = arguments.get();
  // Accepts exactly two words, or four when "--caption TEXT" follows a known design; any other
  // count clears design, so usage prints and the exit code is 2.
  const k3::WindowDesign* design = words && count >= 2 ? designNamed(words[1]) : nullptr;
  std::string caption;
  if (design && count == 4 && std::wstring(words[2]) == L"--caption") {
    caption = k3::fromWide(words[3]);
  } else if (count != 2) {
    design = nullptr;
  }
  if (!design) {
    std::fputs("usage: designview MainWindow|SplashWindow|GroupSendWindow [--caption TEXT]\n", stderr);
    return 2;
  }
  k3::Win32UiToolkit ui(instance);
  k3::Win32MessageBoxes messages("designview");
  designview::SampleWindow handlers(ui, messages, caption);
  // A zero from loadWindow ends the run with 1. Otherwise the message loop runs until the window
  // closes, then the exit code is 0.
  if (ui.loadWindow(*design, handlers) == 0) return 1;
  ui.runMessageLoop();
  return 0;
}
