#pragma once
// Pictures as BMP files in memory: a canvas's picture is written as one, and the clipboard's
// bitmap is made from one.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace k3 {

// The largest picture we make or accept, in pixels: far above any message, far below what
// would exhaust memory.
inline constexpr std::int64_t kMaxPicturePixels = 64LL * 1024 * 1024;

// A 24-bit BMP file of what `paint` draws into a memory DC of the given size; empty when the
// size is not positive, too large, or the system refuses the surface.
std::vector<std::uint8_t> paintToBmpFile(int width, int height, const std::function<void(HDC)>& paint);

// A device-dependent bitmap for the screen from an uncompressed BMP file of 24 or 32 bits a
// pixel, either row order; null for anything else.  The caller owns it.
HBITMAP bitmapFromBmpFile(const std::vector<std::uint8_t>& file);

}  // namespace k3
