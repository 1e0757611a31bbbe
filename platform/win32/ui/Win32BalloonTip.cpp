/*
 * Creates and drives a balloon-style tracking tooltip that holds a single tool, found by the owner
 * window and kToolId. createBalloonTip adds that tool once with empty text. showBalloonTip
 * deactivates the tool, swaps its text, moves it to a screen point and activates it again;
 * hideBalloonTip only deactivates it. rescaleBalloonTip sets the font and the wrap width for a
 * DPI.
 */
#include <windows.h>
// The common controls need the Windows types first.
#include <commctrl.h>

#include "platform/DisplayScale.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/ui/Win32Controls.h"

namespace k3 {
namespace {

constexpr UINT_PTR kToolId = 1;
// Wrap width in design pixels, scaled by the DPI so the balloon wraps at the same apparent width
// at every scale.
constexpr int kMaxTipWidth = 300;

// Every message rebuilds the same owner and id pair, which is how the tooltip finds the one tool
// added at creation.
TOOLINFOW toolOf(HWND owner) {
  TOOLINFOW tool{};
  // The older size: comctl32 before version 6 refuses the longer structure.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = owner;
  tool.uId = kToolId;
  return tool;
}

}  // namespace

HWND createBalloonTip(HINSTANCE instance, HWND owner, HFONT font, int dpi) {
  const HWND tip =
      ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, nullptr);
  if (!tip) {
    logLastError(L"CreateWindowExW(tooltip)");
    return nullptr;
  }
  rescaleBalloonTip(tip, font, dpi);
  TOOLINFOW tool = toolOf(owner);
  // The balloon appears only while tracking is active, and exactly at the point given rather than
  // next to the mouse.
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.lpszText = const_cast<wchar_t*>(L"");
  // A failure to add the tool is only logged; the tip window is still returned to the caller.
  if (!::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) logLastError(L"TTM_ADDTOOLW");
  return tip;
}

void rescaleBalloonTip(HWND tip, HFONT font, int dpi) {
  ::SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, scalePixels(kMaxTipWidth, dpi));
}

void showBalloonTip(HWND tip, HWND owner, const std::wstring& text, int screenX, int screenY) {
  // Deactivating first makes a balloon that is shown again open fresh, with its new text and
  // position.
  TOOLINFOW tool = toolOf(owner);
  ::SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  ::SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(screenX, screenY));
  ::SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void hideBalloonTip(HWND tip, HWND owner) {
  TOOLINFOW tool = toolOf(owner);
  ::SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace k3
