/*
 * Creates the report-style list views used for list and check-list designs, and sizes their
 * columns. createReportList makes the shared window; createListView adds one column per design
 * item, and createCheckList adds one column titled by the first item, with tick-box images at the
 * place's DPI. fitListColumns recomputes the widths after a resize, using the same columnRoom and
 * columnWidth split.
 */
#include <windows.h>
// The common controls need the Windows types first.
#include <commctrl.h>

#include <algorithm>

#include "platform/DisplayScale.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/ui/Win32Controls.h"
#include "platform/win32/ui/Win32Dpi.h"

namespace k3 {
namespace {

HWND createReportList(const ControlDesign& design, const ControlPlace& place, DWORD style, DWORD extendedStyle) {
  // No column header: the designs put a label above the list that acts as one.
  const HWND list =
      ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                        style | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                        design.left, design.top, design.width, design.height, place.parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)), place.instance, nullptr);
  // Returns null without logging, because createControlWindow logs the failure.
  if (!list) return nullptr;
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extendedStyle, extendedStyle);
  return list;
}

void addColumn(HWND list, int index, const std::wstring& title, int width) {
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<wchar_t*>(title.c_str());
  column.iSubItem = index;
  ::SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

// The room for columns: the list's width less its border and a vertical scroll bar.
int columnRoom(int width, int dpi) {
  // The 20-pixel floor keeps a very narrow list's columns at a positive width.
  return std::max(width - scalePixels(4, dpi) - systemMetricForDpi(SM_CXVSCROLL, dpi), scalePixels(20, dpi));
}

// The first column (the issue in the history) is the widest; the others share the rest.
int columnWidth(int room, int index, int count) {
  // For room 300 and 3 columns, the first is 180 and the other two get (300 - 180) / 2 = 60 each.
  // With one column only index 0 is asked for, so the division by count - 1 is never reached.
  const int first = count == 1 ? room : room * 3 / 5;
  return index == 0 ? first : (room - first) / (count - 1);
}

int columnCount(HWND list) {
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  // A list without a header window is treated as having one column.
  return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
}

}  // namespace

HWND createListView(const ControlDesign& design, const ControlPlace& place, DWORD style) {
  const HWND list = createReportList(design, place, style, LVS_EX_FULLROWSELECT);
  if (!list) return nullptr;
  // A design with no items still gets one untitled column, so rows have somewhere to show.
  const std::vector<std::string> titles = design.items.empty() ? std::vector<std::string>{""} : design.items;
  const int count = static_cast<int>(titles.size());
  const int room = columnRoom(design.width, place.dpi);
  for (int i = 0; i < count; ++i) {
    addColumn(list, i, toWide(titles[static_cast<std::size_t>(i)]), columnWidth(room, i, count));
  }
  return list;
}

HWND createCheckList(const ControlDesign& design, const ControlPlace& place, DWORD style) {
  const HWND list = createReportList(design, place, style, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  if (!list) return nullptr;
  setTickBoxImages(list, place.dpi);
  addColumn(list, 0, design.items.empty() ? std::wstring() : toWide(design.items.front()),
            columnRoom(design.width, place.dpi));
  return list;
}

void fitListColumns(HWND list, int width, int dpi) {
  // Never fewer than one column, matching the one-column list that columnWidth handles without
  // dividing.
  const int count = std::max(columnCount(list), 1);
  const int room = columnRoom(width, dpi);
  for (int i = 0; i < count; ++i)
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(columnWidth(room, i, count), 0));
}

}  // namespace k3
