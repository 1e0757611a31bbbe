#pragma once
// A list view of another process.  Its item messages carry pointers, which Windows does
// not carry across processes: the structures and text buffers are placed in the other
// process's memory, and the results read back from there.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/win32/base/Win32Owners.h"

namespace uidriver {

class RemoteList {
 public:
  // Null, with the reason in `error`, when the list's process cannot be opened or has a
  // different pointer size than the driver.
  static std::unique_ptr<RemoteList> open(HWND list, std::string& error);
  ~RemoteList();
  RemoteList(const RemoteList&) = delete;
  RemoteList& operator=(const RemoteList&) = delete;

  int rowCount() const;
  int columnCount();
  // Rows and columns from 0.
  std::wstring cell(int row, int column);
  bool ticked(int row) const;  // check lists
  bool selected(int row) const;
  bool setTicked(int row, bool ticked);
  bool select(int row);  // and focus it, as a click would

 private:
  RemoteList(HWND list, k3::UniqueHandle process, void* memory);
  bool setState(int row, UINT state, UINT mask);
  bool write(const void* data, std::size_t size, std::size_t offset);
  bool read(void* data, std::size_t size, std::size_t offset) const;

  HWND list_;
  k3::UniqueHandle process_;
  void* memory_;  // in the other process: one item structure and a text buffer after it
};

}  // namespace uidriver
