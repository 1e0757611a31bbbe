#pragma once
// The windows of the desktop program and the updater as the driver sees them from outside: a
// top-level window of the program's (or the updater's) window class, matched to one of the built-in designs by its
// client size, and its controls, whose control ids are their design indexes (copies of
// template controls follow the design's controls).
#include <windows.h>

#include <string>
#include <vector>

#include "platform/WindowDesign.h"

namespace uidriver {

struct ProgramWindow {
  HWND hwnd = nullptr;
  const k3::WindowDesign* design = nullptr;
  // Control id of the design's control at index i: i + firstId - 1 (the updater's controls
  // start at 100).
  int firstId = 1;
};

// The built-in design named `designName` (MainWindow, SplashWindow, GroupSendWindow,
// UpdaterWindow), or null.
const k3::WindowDesign* builtInDesign(const std::wstring& designName);

// A program window with exactly this caption; a visible one before a hidden one.  With a
// design name, only a window of that design.  hwnd is null when there is none.
ProgramWindow findProgramWindow(const std::wstring& caption, const std::wstring& designName);

// The window's controls (its children and those of its canvases) in control-id order.
std::vector<HWND> programControls(HWND window);

// The control of the design with that name (UTF-16, as typed); null when the design has no
// such name or the window no such control.
HWND controlByName(const ProgramWindow& window, const std::wstring& name);

// The first control whose text is exactly `caption`, a visible one before a hidden one;
// only inside `within` (a canvas) when that is not null.
HWND controlByCaption(const ProgramWindow& window, const std::wstring& caption, HWND within);

// The design name of a control as UTF-8; "" for a copy of a template.
std::string designName(const ProgramWindow& window, HWND control);

}  // namespace uidriver
