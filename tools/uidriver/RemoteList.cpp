/*
 * Drives a list view in another process. It places one item or column structure and a text buffer
 * in memory allocated inside that process, writes each request there, and sends list-view messages
 * that point at it. It then reads the answers back from the same place. open checks access and
 * matching pointer size before allocating, and the destructor frees the block. Every message goes
 * through send, which uses a timeout and returns 0 on a hang or failure, so the counts and states
 * read as zero in that case.
 */
#include "RemoteList.h"

// The list-view messages need the Windows types first.
#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace uidriver {
namespace {

constexpr std::size_t kTextChars = 4096;
constexpr std::size_t kTextOffset = 256;  // after the largest structure we place there
// Example: 256 + 4096 × 2 = 8448 bytes, one block holding the structure and then the text.
constexpr std::size_t kMemorySize = kTextOffset + kTextChars * sizeof(wchar_t);
constexpr UINT kTimeoutMs = 2000;
constexpr int kMaxColumns = 64;

// Guarantees that a structure written at offset 0 cannot reach into the text buffer.
static_assert(sizeof(LVITEMW) <= kTextOffset && sizeof(LVCOLUMNW) <= kTextOffset);

// A message that may carry a pointer into the other process; 0 when it hangs or fails.
LRESULT send(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(list, message, wParam, lParam, SMTO_ABORTIFHUNG, kTimeoutMs, &result)) return 0;
  return static_cast<LRESULT>(result);
}

bool isWow64(HANDLE process) {
  BOOL wow64 = FALSE;
  // A failed query counts as not WOW64.
  return ::IsWow64Process(process, &wow64) && wow64;
}

}  // namespace

std::unique_ptr<RemoteList> RemoteList::open(HWND list, std::string& error) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(list, &processId);
  k3::UniqueHandle process(::OpenProcess(
      PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process.valid()) {
    error = "cannot open the list's process, error " + std::to_string(::GetLastError());
    return nullptr;
  }
  // The item structures hold pointers: both sides must agree on their size.
  if (isWow64(process.get()) != isWow64(::GetCurrentProcess())) {
    error = "the list's program and the driver differ in pointer size";
    return nullptr;
  }
  void* memory = ::VirtualAllocEx(process.get(), nullptr, kMemorySize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!memory) {
    error = "cannot place memory in the list's process, error " + std::to_string(::GetLastError());
    return nullptr;
  }
  return std::unique_ptr<RemoteList>(new RemoteList(list, std::move(process), memory));
}

RemoteList::RemoteList(HWND list, k3::UniqueHandle process, void* memory)
    : list_(list), process_(std::move(process)), memory_(memory) {}

RemoteList::~RemoteList() { ::VirtualFreeEx(process_.get(), memory_, 0, MEM_RELEASE); }

bool RemoteList::write(const void* data, std::size_t size, std::size_t offset) {
  SIZE_T written = 0;
  return ::WriteProcessMemory(process_.get(), static_cast<char*>(memory_) + offset, data, size, &written) &&
         written == size;
}

bool RemoteList::read(void* data, std::size_t size, std::size_t offset) const {
  SIZE_T got = 0;
  return ::ReadProcessMemory(process_.get(), static_cast<const char*>(memory_) + offset, data, size, &got) &&
         got == size;
}

int RemoteList::rowCount() const { return static_cast<int>(send(list_, LVM_GETITEMCOUNT, 0, 0)); }

int RemoteList::columnCount() {
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  // The request structure is written once and reused for every column; only the column number in
  // wParam changes.
  if (!write(&column, sizeof column, 0)) return 0;
  int count = 0;
  while (count < kMaxColumns && send(list_, LVM_GETCOLUMNW, count, reinterpret_cast<LPARAM>(memory_))) ++count;
  // A list that reports no columns is read as one column, index 0, so each row still yields its
  // item text.
  return count == 0 ? 1 : count;
}

std::wstring RemoteList::cell(int row, int column) {
  LVITEMW item{};
  item.iSubItem = column;
  // pszText points into the block in the other process, where the list writes the text.
  item.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(memory_) + kTextOffset);
  item.cchTextMax = static_cast<int>(kTextChars);
  const wchar_t nothing = L'\0';
  // The buffer is emptied first, so a call that writes nothing reads back as "".
  if (!write(&item, sizeof item, 0) || !write(&nothing, sizeof nothing, kTextOffset)) return {};
  const auto length = static_cast<std::size_t>(send(list_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(memory_)));
  // The length the list returns is capped to leave room for the terminator, so at most 4095
  // characters are read back.
  std::wstring text(std::min(length, kTextChars - 1), L'\0');
  if (!text.empty() && !read(text.data(), text.size() * sizeof(wchar_t), kTextOffset)) return {};
  return text;
}

bool RemoteList::ticked(int row) const {
  const auto state = static_cast<UINT>(send(list_, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
  // The state-image bits start at bit 12. Image index 2 is the ticked box and 1 the unticked one,
  // as setTicked writes them.
  return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool RemoteList::selected(int row) const {
  return (send(list_, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

bool RemoteList::setState(int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  // The state and mask travel in the remote structure; LVM_SETITEMSTATE returns 0 when the list
  // refuses the change or the send fails.
  return write(&item, sizeof item, 0) && send(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(memory_)) != 0;
}

bool RemoteList::setTicked(int row, bool tick) {
  return setState(row, INDEXTOSTATEIMAGEMASK(tick ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool RemoteList::select(int row) { return setState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }

}  // namespace uidriver
