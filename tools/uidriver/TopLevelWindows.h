#pragma once
// The top-level windows of the desktop, as any other program sees them.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace uidriver {

std::wstring windowText(HWND window);
std::wstring className(HWND window);

// In z-order, topmost first.
std::vector<HWND> topLevelWindows(bool includeHidden);

// The first top-level window whose caption is exactly `caption`; null when there is none.
HWND findTopLevelWindow(const std::wstring& caption, bool includeHidden);

// Asks `find` until it gives a window or `timeoutMs` have passed; null on time-out.
HWND waitForWindow(const std::function<HWND()>& find, unsigned long timeoutMs);

}  // namespace uidriver
