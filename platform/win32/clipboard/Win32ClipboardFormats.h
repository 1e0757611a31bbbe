#pragma once
// The whole clipboard: a copy of every format it holds and putting such a copy back, so the
// group send can borrow the clipboard and return the user's content as it was; and a bitmap
// put on it.  Another program may hold the clipboard open for a moment, so opening it is
// retried briefly before an operation gives up.
#include <windows.h>

#include <optional>

#include "platform/DesktopWindows.h"

namespace k3 {

// Opens the clipboard, retrying for a moment while another program holds it.  Meanwhile
// messages other programs send us are answered: the holder may be waiting for one of ours.
bool openClipboardAnswering(HWND owner);

// Formats that are memory blocks (text, file lists, device-independent bitmaps, registered
// formats) and enhanced metafiles.  A bitmap handle is kept through the device-independent
// bitmap the system offers with it.
std::optional<ClipboardSnapshot> saveClipboardFormats(HWND owner);
// Empties the clipboard, which the caller has opened, and puts the snapshot's formats on it.
// False when a format is refused; what could be put back stays.
bool putSnapshotOnOpenClipboard(const ClipboardSnapshot& snapshot);
// The clipboard takes the bitmap as CF_BITMAP and owns it then; on failure it is deleted.
bool putBitmapOnClipboard(HWND owner, HBITMAP bitmap);

}  // namespace k3
