#include "platform/win32/clipboard/Win32ClipboardFormats.h"

#include <cstring>

#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32Owners.h"

namespace k3 {
namespace {

constexpr int kOpenAttempts = 20;
constexpr DWORD kRetryMs = 25;

// Sleeps, answering only what other threads send: a reader holding the clipboard open may be
// waiting for our window to render its data.
void waitAnswering(DWORD milliseconds) {
  const ULONGLONG end = ::GetTickCount64() + milliseconds;
  for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_SENDMESSAGE, 0);
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Handles of other kinds than a memory block: GDI objects, the metafile inside a
// METAFILEPICT block, private handles the system never frees, and what the owner draws itself.
// The bitmap and the metafile picture come back through the DIB and enhanced metafile formats
// the system offers beside them.
bool isKept(UINT format) {
  switch (format) {
    case CF_BITMAP:
    case CF_METAFILEPICT:
    case CF_PALETTE:
    case CF_OWNERDISPLAY:
    case CF_DSPBITMAP:
    case CF_DSPMETAFILEPICT:
    case CF_DSPENHMETAFILE:
      return false;
    default:
      break;
  }
  if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) return false;
  if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST) return false;
  return true;
}

bool copyFormat(UINT format, HANDLE data, std::vector<std::uint8_t>& bytes) {
  if (format == CF_ENHMETAFILE) {
    const auto metafile = static_cast<HENHMETAFILE>(data);
    const UINT size = ::GetEnhMetaFileBits(metafile, 0, nullptr);
    if (size == 0) return false;
    bytes.resize(size);
    return ::GetEnhMetaFileBits(metafile, size, bytes.data()) == size;
  }
  const SIZE_T size = ::GlobalSize(data);
  if (size == 0) return false;
  const GlobalLockScope locked(data);
  const auto* memory = static_cast<const std::uint8_t*>(locked.data());
  if (!memory) return false;
  bytes.assign(memory, memory + size);
  return true;
}

// Hands one format to the open clipboard, which owns the handle once it takes it.
bool putFormat(const ClipboardFormatData& format) {
  if (format.format == CF_ENHMETAFILE) {
    const HENHMETAFILE metafile = ::SetEnhMetaFileBits(static_cast<UINT>(format.bytes.size()), format.bytes.data());
    if (!metafile) return false;
    if (::SetClipboardData(CF_ENHMETAFILE, metafile)) return true;
    ::DeleteEnhMetaFile(metafile);
    return false;
  }
  GlobalMemory block(format.bytes.size());
  if (!block) return false;
  {
    const GlobalLockScope locked(block.get());
    if (!locked.data()) return false;
    std::memcpy(locked.data(), format.bytes.data(), format.bytes.size());
  }
  if (!::SetClipboardData(format.format, block.get())) return false;
  block.release();  // the clipboard's now
  return true;
}

}  // namespace

bool openClipboardAnswering(HWND owner) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (::OpenClipboard(owner)) return true;
    waitAnswering(kRetryMs);
  }
  logLastError(L"OpenClipboard");
  return false;
}

std::optional<ClipboardSnapshot> saveClipboardFormats(HWND owner) {
  if (!openClipboardAnswering(owner)) return std::nullopt;
  const OpenClipboardScope close;
  ClipboardSnapshot snapshot;
  for (UINT format = ::EnumClipboardFormats(0); format != 0; format = ::EnumClipboardFormats(format)) {
    if (!isKept(format)) continue;
    // Asking renders a format the owner only promised; one it cannot render is left out.
    const HANDLE data = ::GetClipboardData(format);
    if (!data) continue;
    ClipboardFormatData copy{format, {}};
    if (copyFormat(format, data, copy.bytes)) snapshot.formats.push_back(std::move(copy));
  }
  return snapshot;
}

bool putSnapshotOnOpenClipboard(const ClipboardSnapshot& snapshot) {
  if (!::EmptyClipboard()) {
    logLastError(L"EmptyClipboard");
    return false;
  }
  bool all = true;
  for (const ClipboardFormatData& format : snapshot.formats) {
    if (format.bytes.empty() || !putFormat(format)) {
      logLastError(L"SetClipboardData(restore)");
      all = false;
    }
  }
  return all;
}

bool putBitmapOnClipboard(HWND owner, HBITMAP bitmap) {
  GdiObject<HBITMAP> owned(bitmap);
  if (!owned || !openClipboardAnswering(owner)) return false;
  const OpenClipboardScope close;
  if (!::EmptyClipboard() || !::SetClipboardData(CF_BITMAP, owned.get())) {
    logLastError(L"SetClipboardData(CF_BITMAP)");
    return false;
  }
  owned.release();  // the clipboard's now
  return true;
}

}  // namespace k3
