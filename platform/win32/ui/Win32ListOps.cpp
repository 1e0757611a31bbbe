// The list view (rows and cells) and the check list (items with a text, a value and a
// tick).  Rows and items count from 1 here and from 0 in the control.
#include <windows.h>
// The common controls need the Windows types first.
#include <commctrl.h>

#include <algorithm>

#include "platform/win32/base/WideText.h"
#include "platform/win32/ui/Win32UiRecords.h"

namespace k3 {
namespace {

// Counts rows (list view) or items (check list) alike; the value is the control's own count.
int itemCount(HWND list) { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// At least 255 characters fit, and each pass grows the buffer four times. For example, a
// 300-character cell copies 255 into 256 places, which may be cut short, so it retries at 1024,
// copies 300 and returns.
std::wstring itemWideText(HWND list, int item, int subItem) {
  // The control copies at most the buffer's size: grow it until the text fits.
  for (std::size_t size = 256;; size *= 4) {
    std::wstring text(size, L'\0');
    LVITEMW request{};
    request.iSubItem = subItem;
    request.pszText = text.data();
    request.cchTextMax = static_cast<int>(size);
    const auto copied =
        static_cast<std::size_t>(::SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&request)));
    // A count below size - 1 proves the text was not cut. At 1 << 20 places the loop stops and
    // returns what was copied.
    if (copied + 1 < size || size >= (1u << 20)) {
      text.resize(std::min(copied, size));
      return text;
    }
  }
}

// Narrow form of the same cell, through fromWide.
std::string itemText(HWND list, int item, int subItem) { return fromWide(itemWideText(list, item, subItem)); }

// Takes the wide text by value because pszText needs a writable pointer. SendMessageW returns only
// after the control has handled the message, so the local copy lives long enough.
void setItemWideText(HWND list, int item, int subItem, std::wstring wide) {
  LVITEMW change{};
  change.iSubItem = subItem;
  change.pszText = wide.data();
  ::SendMessageW(list, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&change));
}

void setItemText(HWND list, int item, int subItem, const std::string& text) {
  setItemWideText(list, item, subItem, toWide(text));
}

// wchar_t is UTF-16 on Windows.
std::wstring wideOf(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
// Copies unit by unit with no conversion; this relies on the 16-bit wchar_t noted above.
std::u16string utf16Of(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// The columns made from the design's titles; a design without titles has one.
int columnCount(const Win32Control& list) { return std::max(static_cast<int>(list.design.items.size()), 1); }

}  // namespace

// The first cell goes in with the insert and the others are set per column. The index used is the
// one the control returns, not the one asked for.
void Win32UiToolkit::insertListRow(ControlRef list, int row, const std::vector<std::string>& cells) {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::ListView) return;
  const HWND hwnd = record->hwnd;
  // A row past the end is appended.
  std::wstring first = toWide(cells.empty() ? std::string() : cells.front());
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // Clamps the 0-based place into 0..count. With 3 rows, row 10 gives 3 (appended), and row 0 or
  // less gives 0 (top).
  item.iItem = std::clamp(row - 1, 0, itemCount(hwnd));
  item.pszText = first.data();
  const auto inserted = ::SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // On failure (-1) no cells are set.
  if (inserted < 0) return;
  // Extra cells are dropped and missing ones stay blank. For example, 3 titles and 5 cells set
  // cells 1 and 2 only.
  const int columns = std::min(columnCount(*record), static_cast<int>(cells.size()));
  for (int column = 1; column < columns; ++column) {
    setItemText(hwnd, static_cast<int>(inserted), column, cells[static_cast<std::size_t>(column)]);
  }
}

void Win32UiToolkit::clearListRows(ControlRef list) {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::ListView) return;
  ::SendMessageW(record->hwnd, LVM_DELETEALLITEMS, 0, 0);
}

int Win32UiToolkit::listRowCount(ControlRef list) const {
  const Win32Control* record = liveControl(list);
  return record && record->design.kind == ControlKind::ListView ? itemCount(record->hwnd) : 0;
}

std::string Win32UiToolkit::listCell(ControlRef list, int row, int column) const {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::ListView) return {};
  // Out-of-range rows or columns give an empty string, the same as an empty cell. The column limit
  // comes from the design's titles.
  if (row < 1 || row > itemCount(record->hwnd) || column < 1 || column > columnCount(*record)) return {};
  return itemText(record->hwnd, row - 1, column - 1);
}

// Goes through the UTF-16 variant, so both share one insertion and one value record.
int Win32UiToolkit::addCheckItem(ControlRef list, const std::string& text, std::int64_t value) {
  const std::wstring wide = toWide(text);
  return addCheckItem16(list, utf16Of(wide), value);
}

// Appends at the end and returns the 1-based place, or 0 when the control is wrong or the insert
// fails. checkValues is kept parallel to the items: with 2 items, the new one lands at index 2,
// its value becomes the third, and the call returns 3.
int Win32UiToolkit::addCheckItem16(ControlRef list, const std::u16string& text, std::int64_t value) {
  Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return 0;
  std::wstring wide = wideOf(text);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = itemCount(record->hwnd);
  item.pszText = wide.data();
  const auto inserted = ::SendMessageW(record->hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // A failed insert leaves checkValues untouched, keeping it parallel.
  if (inserted < 0) return 0;
  // Values are 64-bit (window handles of other programs) whatever the build's LPARAM.
  record->checkValues.insert(record->checkValues.begin() + inserted, value);
  return static_cast<int>(inserted) + 1;
}

void Win32UiToolkit::removeCheckItem(ControlRef list, int index) {
  Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return;
  if (index < 1 || index > itemCount(record->hwnd)) return;
  // The value is erased only once the control has deleted its item. The size check keeps the erase
  // inside the vector.
  if (!::SendMessageW(record->hwnd, LVM_DELETEITEM, index - 1, 0)) return;
  if (static_cast<std::size_t>(index) <= record->checkValues.size()) {
    record->checkValues.erase(record->checkValues.begin() + (index - 1));
  }
}

int Win32UiToolkit::checkItemCount(ControlRef list) const {
  const Win32Control* record = liveControl(list);
  return record && record->design.kind == ControlKind::CheckList ? itemCount(record->hwnd) : 0;
}

std::string Win32UiToolkit::checkItemText(ControlRef list, int index) const {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return {};
  if (index < 1 || index > itemCount(record->hwnd)) return {};
  return itemText(record->hwnd, index - 1, 0);
}

void Win32UiToolkit::setCheckItemText(ControlRef list, int index, const std::string& text) {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return;
  if (index < 1 || index > itemCount(record->hwnd)) return;
  setItemText(record->hwnd, index - 1, 0, text);
}

std::u16string Win32UiToolkit::checkItemText16(ControlRef list, int index) const {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return {};
  if (index < 1 || index > itemCount(record->hwnd)) return {};
  return utf16Of(itemWideText(record->hwnd, index - 1, 0));
}

void Win32UiToolkit::setCheckItemText16(ControlRef list, int index, const std::u16string& text) {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return;
  if (index < 1 || index > itemCount(record->hwnd)) return;
  setItemWideText(record->hwnd, index - 1, 0, wideOf(text));
}

// Bounded by checkValues, not by the control's count. Out of range gives 0, so a stored 0 cannot
// be told from a missing item.
std::int64_t Win32UiToolkit::checkItemValue(ControlRef list, int index) const {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return 0;
  if (index < 1 || static_cast<std::size_t>(index) > record->checkValues.size()) return 0;
  return record->checkValues[static_cast<std::size_t>(index) - 1];
}

bool Win32UiToolkit::checkItemTicked(ControlRef list, int index) const {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return false;
  if (index < 1 || index > itemCount(record->hwnd)) return false;
  const auto state = ::SendMessageW(record->hwnd, LVM_GETITEMSTATE, index - 1, LVIS_STATEIMAGEMASK);
  // The state image index sits in bits 12 to 15. Index 2 is the ticked image, as set by
  // setCheckItemTicked: state 0x2000 gives 2, which reads as true. Index 0 or 1 reads as unticked.
  return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void Win32UiToolkit::setCheckItemTicked(ControlRef list, int index, bool ticked) {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return;
  if (index < 1 || index > itemCount(record->hwnd)) return;
  LVITEMW change{};
  change.stateMask = LVIS_STATEIMAGEMASK;
  // INDEXTOSTATEIMAGEMASK(2) is 2 << 12. stateMask limits the change to those bits, so selection
  // and focus are kept.
  change.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
  ::SendMessageW(record->hwnd, LVM_SETITEMSTATE, index - 1, reinterpret_cast<LPARAM>(&change));
}

int Win32UiToolkit::currentCheckItem(ControlRef list) const {
  const Win32Control* record = liveControl(list);
  if (!record || record->design.kind != ControlKind::CheckList) return 0;
  // A start of -1 searches from the first item. The result is the first selected item, or -1 when
  // none is, which maps to 0.
  const auto selected = ::SendMessageW(record->hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  return selected < 0 ? 0 : static_cast<int>(selected) + 1;
}

}  // namespace k3
