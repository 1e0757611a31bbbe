#include "platform/win32/clipboard/Win32BmpFile.h"

#include <cstring>

#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32Owners.h"

namespace k3 {
namespace {

constexpr WORD kBmpSignature = 0x4D42;  // "BM"
constexpr std::size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr std::size_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);

// Rows of a DIB are padded to whole 32-bit words.
std::int64_t rowBytes(std::int64_t width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

}  // namespace

std::vector<std::uint8_t> paintToBmpFile(int width, int height, const std::function<void(HDC)>& paint) {
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMaxPicturePixels) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = kInfoHeaderSize;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // positive: bottom-up, the form every reader takes
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  ScreenDc screen;
  GdiObject<HBITMAP> surface(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!surface || !bits) {
    logLastError(L"CreateDIBSection");
    return {};
  }
  MemoryDc dc(screen.get());
  if (!dc.get()) return {};
  {
    Selection selected(dc.get(), surface.get());
    paint(dc.get());
    ::GdiFlush();
  }

  const std::size_t pixelBytes = static_cast<std::size_t>(rowBytes(width, 24) * height);
  BITMAPFILEHEADER header{};
  header.bfType = kBmpSignature;
  header.bfOffBits = static_cast<DWORD>(kFileHeaderSize + kInfoHeaderSize);
  header.bfSize = static_cast<DWORD>(header.bfOffBits + pixelBytes);
  info.bmiHeader.biSizeImage = static_cast<DWORD>(pixelBytes);
  std::vector<std::uint8_t> file(header.bfSize);
  std::memcpy(file.data(), &header, kFileHeaderSize);
  std::memcpy(file.data() + kFileHeaderSize, &info.bmiHeader, kInfoHeaderSize);
  std::memcpy(file.data() + header.bfOffBits, bits, pixelBytes);
  return file;
}

HBITMAP bitmapFromBmpFile(const std::vector<std::uint8_t>& file) {
  if (file.size() < kFileHeaderSize + kInfoHeaderSize) return nullptr;
  BITMAPFILEHEADER header;
  BITMAPINFOHEADER info;
  std::memcpy(&header, file.data(), kFileHeaderSize);
  std::memcpy(&info, file.data() + kFileHeaderSize, kInfoHeaderSize);
  if (header.bfType != kBmpSignature || info.biSize < kInfoHeaderSize || info.biPlanes != 1) return nullptr;
  if (info.biCompression != BI_RGB || (info.biBitCount != 24 && info.biBitCount != 32)) return nullptr;
  const std::int64_t width = info.biWidth;
  const std::int64_t height = info.biHeight < 0 ? -static_cast<std::int64_t>(info.biHeight) : info.biHeight;
  if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels) return nullptr;
  const std::int64_t pixelBytes = rowBytes(width, info.biBitCount) * height;
  if (header.bfOffBits < kFileHeaderSize + info.biSize || header.bfOffBits > file.size() ||
      pixelBytes > static_cast<std::int64_t>(file.size() - header.bfOffBits)) {
    return nullptr;
  }
  // Only the basic header goes to the system: a larger one's extra fields do not apply to
  // uncompressed pixels.
  BITMAPINFO basic{};
  basic.bmiHeader = info;
  basic.bmiHeader.biSize = kInfoHeaderSize;
  basic.bmiHeader.biSizeImage = 0;
  basic.bmiHeader.biClrUsed = 0;
  ScreenDc screen;
  const HBITMAP bitmap = ::CreateDIBitmap(screen.get(), &basic.bmiHeader, CBM_INIT, file.data() + header.bfOffBits,
                                          &basic, DIB_RGB_COLORS);
  if (!bitmap) logLastError(L"CreateDIBitmap");
  return bitmap;
}

}  // namespace k3
