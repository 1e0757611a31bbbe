/*
 * Shows modal boxes with one caption, converted to wide text once at construction. Each show call
 * maps the button and icon choices to MessageBoxW styles, picks the active window as owner, and
 * maps the return code back to a MessageAnswer.
 */
#include "platform/win32/ui/Win32MessageBoxes.h"

#include <windows.h>

#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"

namespace k3 {
namespace {

// An unlisted value falls back to MB_OK.
UINT buttonsStyle(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
      return MB_OK;
    case MessageButtons::OkCancel:
      return MB_OKCANCEL;
    case MessageButtons::YesNoCancel:
      return MB_YESNOCANCEL;
    case MessageButtons::RetryCancel:
      return MB_RETRYCANCEL;
  }
  return MB_OK;
}

// An unlisted value gives no icon.
UINT iconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None:
      return 0;
    case MessageIcon::Information:
      return MB_ICONINFORMATION;
    case MessageIcon::Error:
      return MB_ICONERROR;
  }
  return 0;
}

}  // namespace

Win32MessageBoxes::Win32MessageBoxes(std::string caption) : caption_(toWide(caption)) {}

MessageAnswer Win32MessageBoxes::show(const std::string& text, MessageButtons buttons, MessageIcon icon) {
  // Without an owner (no window yet, or none active) the box must still come to the front.
  const HWND owner = ::GetActiveWindow();
  const UINT style = buttonsStyle(buttons) | iconStyle(icon) | (owner ? MB_APPLMODAL : MB_TASKMODAL | MB_SETFOREGROUND);
  switch (::MessageBoxW(owner, toWide(text).c_str(), caption_.c_str(), style)) {
    case IDOK:
      return MessageAnswer::Ok;
    case IDYES:
      return MessageAnswer::Yes;
    case IDNO:
      return MessageAnswer::No;
    case IDRETRY:
      return MessageAnswer::Retry;
    // MessageBoxW returns 0 when it fails. The error is logged and the caller sees Cancel.
    case 0:
      logLastError(L"MessageBoxW");
      return MessageAnswer::Cancel;
    default:  // IDCANCEL, also when the box was closed
      return MessageAnswer::Cancel;
  }
}

}  // namespace k3
