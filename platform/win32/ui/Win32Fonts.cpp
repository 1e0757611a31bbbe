#include "platform/win32/ui/Win32Fonts.h"

#include <string>

#include "platform/DisplayScale.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"

namespace k3 {
namespace {

// A Chinese UI face.  Where it is missing (older Windows; Wine maps it by name) the Chinese
// character set makes the font mapper take another face with Chinese glyphs.
constexpr wchar_t kFace[] = L"Microsoft YaHei";

// Sizes in tenths of a point: 10 pt is 13 pixels at 96 DPI.
constexpr int kNormalSize = 100;
constexpr int kSmallSize = 90;
constexpr int kHeadingSize = 110;
constexpr int kLargeSize = 180;

HFONT createFont(int tenthsOfPoint, int dpi, int weight) {
  LOGFONTW font{};
  font.lfHeight = -fontPixelHeight(tenthsOfPoint, dpi);
  font.lfWeight = weight;
  font.lfCharSet = GB2312_CHARSET;
  font.lfOutPrecision = OUT_TT_PRECIS;
  font.lfQuality = CLEARTYPE_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  wcsncpy_s(font.lfFaceName, kFace, _TRUNCATE);
  HFONT handle = ::CreateFontIndirectW(&font);
  if (!handle) {
    logLastError(L"CreateFontIndirectW");
    handle = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  return handle;
}

// The width of the longest line of `text` in `font`.
int textWidth(HFONT font, const std::wstring& text) {
  const ScreenDc screen;
  const HDC dc = screen.get();
  int widest = 0;
  {
    Selection selected(dc, font);
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find(L'\n', start);
      if (end == std::wstring::npos) end = text.size();
      std::size_t length = end - start;
      if (length > 0 && text[end - 1] == L'\r') --length;
      SIZE size{};
      ::GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(length), &size);
      if (size.cx > widest) widest = size.cx;
      start = end + 1;
    }
  }
  return widest;
}

}  // namespace

FontRole fontRoleFor(const ControlDesign& design) {
  if (design.kind != ControlKind::TransparentLabel) return FontRole::Normal;
  if (design.height >= 28) return FontRole::Large;
  if (design.height >= 24) return FontRole::Heading;
  return FontRole::Normal;
}

Win32Fonts::Win32Fonts(int dpi)
    : dpi_(dpi),
      normal_(createFont(kNormalSize, dpi, FW_NORMAL)),
      small_(createFont(kSmallSize, dpi, FW_NORMAL)),
      heading_(createFont(kHeadingSize, dpi, FW_BOLD)),
      smallHeading_(createFont(kSmallSize, dpi, FW_BOLD)),
      large_(createFont(kLargeSize, dpi, FW_BOLD)) {}

HFONT Win32Fonts::font(FontRole role) const {
  switch (role) {
    case FontRole::Heading:
      return heading_.get();
    case FontRole::Large:
      return large_.get();
    case FontRole::Normal:
      break;
  }
  return normal_.get();
}

HFONT Win32Fonts::fontFor(const ControlDesign& design) const {
  if (design.kind == ControlKind::ListView) return small_.get();
  const FontRole role = fontRoleFor(design);
  if (role != FontRole::Heading) return font(role);
  // Bold Chinese glyphs may be emboldened by the renderer, a pixel wider than measured.
  const std::wstring text = toWide(design.text);
  const int room = scalePixels(design.width, dpi_);
  const auto fits = [&](HFONT candidate) { return textWidth(candidate, text) + static_cast<int>(text.size()) <= room; };
  if (fits(heading_.get())) return heading_.get();
  return fits(smallHeading_.get()) ? smallHeading_.get() : small_.get();
}

}  // namespace k3
