#include "platform/win32/Win32ClipboardFormats.h"

#include <cstring>

#include "platform/win32/Win32Error.h"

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

struct OpenClipboardScope {
  ~OpenClipboardScope() { ::CloseClipboard(); }
};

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
  const void* memory = ::GlobalLock(data);
  if (!memory) return false;
  bytes.assign(static_cast<const std::uint8_t*>(memory), static_cast<const std::uint8_t*>(memory) + size);
  ::GlobalUnlock(data);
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
  const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, format.bytes.size());
  if (!block) return false;
  if (void* memory = ::GlobalLock(block)) {
    std::memcpy(memory, format.bytes.data(), format.bytes.size());
    ::GlobalUnlock(block);
    if (::SetClipboardData(format.format, block)) return true;
  }
  ::GlobalFree(block);
  return false;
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
  OpenClipboardScope close;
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

bool restoreClipboardFormats(HWND owner, const ClipboardSnapshot& snapshot) {
  if (!openClipboardAnswering(owner)) return false;
  OpenClipboardScope close;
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
  if (!bitmap) return false;
  bool taken = false;
  if (openClipboardAnswering(owner)) {
    OpenClipboardScope close;
    taken = ::EmptyClipboard() && ::SetClipboardData(CF_BITMAP, bitmap) != nullptr;
    if (!taken) logLastError(L"SetClipboardData(CF_BITMAP)");
  }
  if (!taken) ::DeleteObject(bitmap);
  return taken;
}

}  // namespace k3
