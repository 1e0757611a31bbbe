#include "tools/chatfixture/ClipboardContent.h"

#include <cstdlib>

#include "platform/win32/base/Win32Owners.h"

namespace chatfixture {
namespace {

// The program that pasted may still hold the clipboard for a moment; it puts its own content
// back soon after the paste, so waiting long would read the wrong thing.
constexpr int kOpenAttempts = 20;
constexpr DWORD kOpenRetryMs = 5;

class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND opener) {
    for (int attempt = 0; attempt < kOpenAttempts && !open_; ++attempt) {
      open_ = ::OpenClipboard(opener) != FALSE;
      if (!open_) ::Sleep(kOpenRetryMs);
    }
  }
  ~OpenedClipboard() {
    if (open_) ::CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool isOpen() const { return open_; }

 private:
  bool open_ = false;
};

bool readText(ClipboardContent& content) {
  const HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  const k3::GlobalLockScope locked(data);
  const auto* characters = static_cast<const wchar_t*>(locked.data());
  if (!characters) return false;
  // The block may be larger than the text, or (from a careless owner) lack its terminator.
  const std::size_t capacity = ::GlobalSize(data) / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < capacity && characters[length] != L'\0') ++length;
  content.text.assign(characters, length);
  content.kind = ClipboardContent::Kind::text;
  return true;
}

bool readBitmap(ClipboardContent& content) {
  const auto bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
  BITMAP info{};
  if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) == 0) return false;
  content.kind = ClipboardContent::Kind::picture;
  content.width = info.bmWidth;
  content.height = info.bmHeight;
  return true;
}

bool readDib(UINT format, ClipboardContent& content) {
  const HANDLE data = ::GetClipboardData(format);
  const k3::GlobalLockScope locked(data);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(locked.data());
  if (!header) return false;
  const bool whole = ::GlobalSize(data) >= sizeof(BITMAPINFOHEADER);
  if (whole) {
    content.kind = ClipboardContent::Kind::picture;
    content.width = header->biWidth;
    // Negative for a top-down picture.
    content.height = std::abs(header->biHeight);
  }
  return whole;
}

}  // namespace

std::optional<ClipboardContent> readClipboardForPaste(HWND opener) {
  const OpenedClipboard clipboard(opener);
  if (!clipboard.isOpen()) return std::nullopt;
  ClipboardContent content;
  for (UINT format = ::EnumClipboardFormats(0); format != 0; format = ::EnumClipboardFormats(format)) {
    switch (format) {
      case CF_UNICODETEXT:
      case CF_TEXT:
      case CF_OEMTEXT:
        // The system converts between the three text formats.
        if (readText(content)) return content;
        break;
      case CF_BITMAP:
        if (readBitmap(content)) return content;
        break;
      case CF_DIB:
      case CF_DIBV5:
        if (readDib(format, content)) return content;
        break;
      default:
        break;
    }
  }
  return content;
}

}  // namespace chatfixture
