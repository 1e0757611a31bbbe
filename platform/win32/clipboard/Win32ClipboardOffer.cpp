#include "platform/win32/clipboard/Win32ClipboardOffer.h"

#include <cstring>

#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32Owners.h"
#include "platform/win32/base/Win32WindowClass.h"
#include "platform/win32/clipboard/Win32BmpFile.h"
#include "platform/win32/clipboard/Win32ClipboardFormats.h"

namespace k3 {
namespace {

constexpr wchar_t kClassName[] = L"K3ClipboardOwner";

DWORD processOf(HWND window) {
  DWORD process = 0;
  if (window) ::GetWindowThreadProcessId(window, &process);
  return process;
}

// Hands the text to the open clipboard, which owns the block once it takes it.
bool putTextBlock(const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  GlobalMemory block(bytes);
  if (!block) return false;
  {
    const GlobalLockScope locked(block.get());
    if (!locked.data()) return false;
    std::memcpy(locked.data(), text.c_str(), bytes);
  }
  if (!::SetClipboardData(CF_UNICODETEXT, block.get())) return false;
  block.release();
  return true;
}

}  // namespace

Win32ClipboardOffer::Win32ClipboardOffer() {
  static const bool registered =
      registerWindowClass(::GetModuleHandleW(nullptr), kClassName,
                          &boundWindowProc<Win32ClipboardOffer, &Win32ClipboardOffer::handleMessage>);
  if (!registered) return;
  // A message-only window: never shown, yet it owns the clipboard and answers its requests.
  window_ = ::CreateWindowExW(0, kClassName, L"k3 clipboard owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ::GetModuleHandleW(nullptr), this);
  if (!window_) logLastError(L"CreateWindowExW(clipboard owner)");
}

Win32ClipboardOffer::~Win32ClipboardOffer() {
  // A promise still on the clipboard is kept (WM_RENDERALLFORMATS) while the window goes.
  if (window_) ::DestroyWindow(window_);
}

LRESULT Win32ClipboardOffer::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RENDERFORMAT:
      onRenderFormat(static_cast<UINT>(wParam));
      return 0;
    case WM_RENDERALLFORMATS:
      onRenderAllFormats();
      return 0;
    case WM_DESTROYCLIPBOARD:
      onDestroyClipboard();
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

bool Win32ClipboardOffer::offerText(const std::wstring& text, HWND reader) {
  text_ = text;
  picture_.clear();
  return offer(CF_UNICODETEXT, reader);
}

bool Win32ClipboardOffer::offerBitmap(const PictureData& bmpFile, HWND reader) {
  // Checked now: a promise that cannot be kept would paste nothing.
  if (!GdiObject<HBITMAP>(bitmapFromBmpFile(bmpFile))) return false;
  text_.clear();
  picture_ = bmpFile;
  return offer(CF_BITMAP, reader);
}

bool Win32ClipboardOffer::offer(UINT format, HWND reader) {
  state_ = PasteOfferState::none;
  armed_ = false;
  if (!window_ || !openClipboardAnswering(window_)) {
    forgetContent();
    return false;
  }
  const OpenClipboardScope close;
  bool promised = false;
  if (::EmptyClipboard()) {
    // A null handle is the promise; the system asks for the data when someone reads it.
    ::SetClipboardData(format, nullptr);
    promised = ::IsClipboardFormatAvailable(format) != FALSE;
  }
  if (!promised) {
    logLastError(L"SetClipboardData(promise)");
    forgetContent();
  }
  format_ = format;
  readerProcess_ = processOf(reader);
  state_ = promised ? PasteOfferState::waiting : PasteOfferState::none;
  return promised;
}

void Win32ClipboardOffer::onRenderFormat(UINT format) {
  // Refused, the reader gets no data and the promise stands for the chat window's own read:
  // reads before the paste keys (clipboard viewers react to every change), reads by any other
  // program, and reads by a program that opened the clipboard without a window, which cannot
  // be told from a clipboard tool (served, it would count as the paste and the user's
  // clipboard would come back before the messenger read it).
  if (state_ != PasteOfferState::waiting || !armed_ || format != format_) return;
  const DWORD opener = processOf(::GetOpenClipboardWindow());
  if (opener == 0 || opener != readerProcess_) return;
  if (!render(format)) return;
  state_ = PasteOfferState::read;
  forgetContent();  // the clipboard has its own copy now
}

void Win32ClipboardOffer::onRenderAllFormats() {
  if (state_ != PasteOfferState::waiting) return;
  if (!::OpenClipboard(window_)) return;
  const OpenClipboardScope close;
  if (::GetClipboardOwner() == window_) render(format_);
  state_ = PasteOfferState::none;
  forgetContent();
}

void Win32ClipboardOffer::onDestroyClipboard() {
  // Another program emptied the clipboard: our promise, or the message it held, is gone.  (Our
  // own emptying comes with no promise standing: the content of a new one is kept.)
  if (state_ == PasteOfferState::waiting) {
    state_ = PasteOfferState::taken;
    forgetContent();
  } else if (state_ == PasteOfferState::read) {
    state_ = PasteOfferState::readThenReplaced;
  }
}

void Win32ClipboardOffer::forgetContent() {
  std::wstring().swap(text_);
  PictureData().swap(picture_);
}

bool Win32ClipboardOffer::render(UINT format) {
  if (format == CF_UNICODETEXT) return putTextBlock(text_);
  if (format == CF_BITMAP) {
    GdiObject<HBITMAP> bitmap(bitmapFromBmpFile(picture_));
    if (!bitmap || !::SetClipboardData(CF_BITMAP, bitmap.get())) return false;
    bitmap.release();  // the clipboard's now
    return true;
  }
  return false;
}

}  // namespace k3
