/*
 * Builds the child window for each control design: windowKindOf maps a kind to a window class and
 * styles, and createControlWindow creates the window, handing list views and check lists to their
 * own creators. It then gives the window the place's font and the state its kind needs: combo
 * items, edit limits, the progress range or an empty scroll range. Finally it raises the window
 * above the ones made before it. A combo box's window is made taller by comboWindowHeight so that
 * its drop-down list has room.
 */
#include "platform/win32/ui/Win32Controls.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/DisplayScale.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/ui/Win32Canvas.h"
#include "platform/win32/ui/Win32Fonts.h"

namespace k3 {
namespace {

// Design pixels per drop-down row, scaled to the place's DPI; at most kComboVisibleItems rows get
// room, and longer lists scroll.
constexpr int kComboItemHeight = 18;
constexpr int kComboVisibleItems = 8;

// A null className means the kind gets no window from createControlWindow.
struct WindowKind {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

WindowKind windowKindOf(const ControlDesign& design, const ControlPlace& place) {
  // The draw's digits sit centred on their places, and so does a message across a window.
  const DWORD alignment = place.acrossParent || fontRoleFor(design) == FontRole::Large ? SS_CENTER : SS_LEFT;
  switch (design.kind) {
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
      return {L"STATIC", alignment | SS_NOPREFIX, 0};
    case ControlKind::Button:
      return {L"BUTTON", static_cast<DWORD>(place.systemButtons ? BS_PUSHBUTTON : BS_OWNERDRAW) | WS_TABSTOP, 0};
    case ControlKind::ToggleButton:
    case ControlKind::PictureButton:
      return {L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0};
    case ControlKind::PictureBox:
      return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::WindowPicker:
      // SS_NOTIFY: the box takes the mouse rather than letting it through to the window.
      return {L"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0};
    case ControlKind::Canvas:
      // The canvas can hold other controls; WS_CLIPCHILDREN keeps its own painting off them.
      return {kCanvasClass, WS_CLIPCHILDREN, 0};
    case ControlKind::VScrollBar:
      return {L"SCROLLBAR", SBS_VERT, 0};
    case ControlKind::ComboBox:
      return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::EditBox:
      // ES_WANTRETURN makes Enter insert a line break in the multiline box instead of being taken
      // as a dialog key.
      return {L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::NumberBox:
      // ES_NUMBER refuses typed characters other than digits.
      return {L"EDIT", WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, 0};
    case ControlKind::ProgressBar:
      return {PROGRESS_CLASSW, PBS_SMOOTH, 0};
    default:
      // Any kind not listed ends up here, and createControlWindow then returns null without
      // logging an error.
      return {nullptr, 0, 0};
  }
}

}  // namespace

// The item count is clamped to 1..8, so an empty combo still reserves one row and a list of 12
// items reserves 8. The window is the closed height plus that many scaled rows plus a scaled
// 4-pixel margin.
int comboWindowHeight(int closedHeight, int itemCount, int dpi) {
  return closedHeight + scalePixels(kComboItemHeight, dpi) * std::clamp(itemCount, 1, kComboVisibleItems) +
         scalePixels(4, dpi);
}

HWND createControlWindow(const ControlDesign& design, const ControlPlace& place) {
  const DWORD shown = design.visible ? WS_VISIBLE : 0;
  // WS_CLIPSIBLINGS keeps overlapping controls from painting over each other, since later ones are
  // stacked on top.
  const DWORD common = WS_CHILD | WS_CLIPSIBLINGS | shown;
  HWND hwnd = nullptr;
  if (design.kind == ControlKind::ListView) {
    hwnd = createListView(design, place, common);
  } else if (design.kind == ControlKind::CheckList) {
    hwnd = createCheckList(design, place, common);
  } else {
    const WindowKind kind = windowKindOf(design, place);
    // Returns early and logs nothing, since no system call has failed here.
    if (!kind.className) return nullptr;
    const int height = design.kind == ControlKind::ComboBox
                           ? comboWindowHeight(design.height, static_cast<int>(design.items.size()), place.dpi)
                           : design.height;
    // For a child window the HMENU argument carries the control id, hence the cast from place.id.
    hwnd = ::CreateWindowExW(kind.exStyle, kind.className, toWide(design.text).c_str(), common | kind.style,
                             design.left, design.top, design.width, height, place.parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)), place.instance, nullptr);
  }
  // Also catches a failed list view or check list, whose creators return null without logging.
  if (!hwnd) {
    logLastError(L"CreateWindowExW(control)");
    return nullptr;
  }
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(place.font), FALSE);

  switch (design.kind) {
    case ControlKind::ComboBox:
      // CBS_DROPDOWNLIST without CBS_SORT keeps the items in design order.
      for (const std::string& item : design.items) {
        ::SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWide(item).c_str()));
      }
      break;
    case ControlKind::EditBox:
      // Only typing is limited by the edit box; the program may put long plans into it.
      ::SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
      break;
    case ControlKind::NumberBox:
      // A limit of zero or less leaves the system's default limit.
      if (design.limit > 0) ::SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(design.limit), 0);
      break;
    case ControlKind::ProgressBar:
      ::SendMessageW(hwnd, PBM_SETRANGE32, 0, kProgressWhole);
      break;
    case ControlKind::VScrollBar: {
      // An all-zero range, position and page leave the bar empty until its owner sets real values.
      SCROLLINFO range{sizeof range, SIF_RANGE | SIF_POS | SIF_PAGE, 0, 0, 0, 0, 0};
      ::SetScrollInfo(hwnd, SB_CTL, &range, FALSE);
      break;
    }
    case ControlKind::PictureBox:
      // The design text "busy" marks the box that shows the busy animation.
      drawPictureBox(hwnd, design.text == "busy");
      break;
    default:
      break;
  }
  // Later controls lie over earlier ones, as the designs are drawn.
  ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return hwnd;
}

}  // namespace k3
