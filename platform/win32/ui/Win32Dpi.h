#pragma once
// The DPI of monitors and windows.  The per-monitor functions of Windows 8.1 and 10 are
// looked up when they are needed, as Windows 7 and parts of Wine lack them; without them
// every monitor has the screen's DPI (GetDeviceCaps LOGPIXELSY) and metrics are scaled from it.
#include <windows.h>

#include <string>

namespace k3 {

int systemDpi();
// The effective DPI of a monitor.
int monitorDpi(HMONITOR monitor);
// The DPI Windows lays the window out at: the DPI of its monitor for a per-monitor aware window.
int windowDpi(HWND window);
// The outer rectangle of a window whose client area is `client`, with the frame of `dpi`.
RECT outerRectForDpi(const RECT& client, DWORD style, DWORD exStyle, int dpi);
// A system metric (scroll bar width and the like) at `dpi`.
int systemMetricForDpi(int index, int dpi);

// Which of the per-monitor functions the system has, and the process's awareness, in words
// for the log and the tests.
std::wstring describeDpiSupport();

}  // namespace k3
