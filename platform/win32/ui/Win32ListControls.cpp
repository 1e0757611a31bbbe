#include <windows.h>
// The common controls need the Windows types first.
#include <commctrl.h>

#include <algorithm>

#include "platform/win32/base/WideText.h"
#include "platform/win32/ui/Win32Controls.h"

namespace k3 {
namespace {

HWND createReportList(const ControlDesign& design, const ControlPlace& place, DWORD style, DWORD extendedStyle) {
  // No column header: the designs put a label above the list that acts as one.
  const HWND list =
      ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                        style | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                        design.left, design.top, design.width, design.height, place.parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)), place.instance, nullptr);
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
int columnRoom(const ControlDesign& design) {
  return std::max(design.width - 4 - ::GetSystemMetrics(SM_CXVSCROLL), 20);
}

}  // namespace

HWND createListView(const ControlDesign& design, const ControlPlace& place, DWORD style) {
  const HWND list = createReportList(design, place, style, LVS_EX_FULLROWSELECT);
  if (!list) return nullptr;
  const std::vector<std::string> titles = design.items.empty() ? std::vector<std::string>{""} : design.items;
  const int count = static_cast<int>(titles.size());
  // The first column (the issue in the history) is the widest; the others share the rest.
  const int room = columnRoom(design);
  const int first = count == 1 ? room : room * 3 / 5;
  for (int i = 0; i < count; ++i) {
    addColumn(list, i, toWide(titles[static_cast<std::size_t>(i)]), i == 0 ? first : (room - first) / (count - 1));
  }
  return list;
}

HWND createCheckList(const ControlDesign& design, const ControlPlace& place, DWORD style) {
  const HWND list = createReportList(design, place, style, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  if (!list) return nullptr;
  addColumn(list, 0, design.items.empty() ? std::wstring() : toWide(design.items.front()), columnRoom(design));
  return list;
}

}  // namespace k3
