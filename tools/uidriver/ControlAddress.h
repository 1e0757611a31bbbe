#pragma once
// How commands name a control: WINDOW (the program window's caption) and NAME (the design's
// control name), or WINDOW with --caption TEXT (a control showing that text, for the copies
// of template buttons), optionally --in NAME (inside that canvas).  --design picks the
// design when windows share a caption; --timeout S waits for the window and the control.
#include <windows.h>

#include <string>
#include <vector>

#include "ProgramControls.h"

namespace uidriver {

class Arguments;

// The options every control command accepts.
inline const std::vector<std::wstring> kAddressOptions = {L"--caption", L"--in", L"--design", L"--timeout"};
inline constexpr unsigned long kDefaultFindMs = 5000;

struct FoundControl {
  ProgramWindow window;
  HWND control = nullptr;
};

// Finds the control the arguments name, its positional words starting at `first` (WINDOW,
// then NAME unless --caption is given); `extraWords` more positional words must follow.
// Returns kOk, kNotFound (reason printed) or kUsage.
int findControl(const Arguments& arguments, std::size_t extraWords, FoundControl& found);

// Finds only the window (positional word 0); same results.
int findWindow(const Arguments& arguments, ProgramWindow& found);

// The positional words after the control's address.
std::vector<std::wstring> wordsAfterAddress(const Arguments& arguments);

}  // namespace uidriver
