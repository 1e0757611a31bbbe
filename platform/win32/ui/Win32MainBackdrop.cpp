// The main window's background picture: the title band, a soft body, white panels behind
// the live draw, the history and the plans, and the game's name as the program's mark.  The
// panels frame the places of the main window's design.
#include "platform/DisplayScale.h"
#include "platform/win32/ui/Win32Backdrop.h"

namespace k3 {
namespace {

constexpr RECT kMarkPanel{4, 38, 186, 170};
constexpr RECT kLivePanel{190, 38, 996, 156};
constexpr RECT kHistoryPanel{2, 174, 188, 692};
constexpr RECT kPlanPanel{190, 160, 996, 468};

// A place of the design at `dpi`.
RECT scaled(const RECT& design, int dpi) {
  return RECT{scalePixels(design.left, dpi), scalePixels(design.top, dpi), scalePixels(design.right, dpi),
              scalePixels(design.bottom, dpi)};
}

// The mark panel names the game rather than showing dice: dice in the picture would be
// read as a draw result.
void paintMark(HDC dc, int dpi) {
  LOGFONTW face{};
  face.lfCharSet = GB2312_CHARSET;
  face.lfQuality = CLEARTYPE_QUALITY;
  ::lstrcpynW(face.lfFaceName, L"Microsoft YaHei", LF_FACESIZE);
  face.lfHeight = -fontPixelHeight(225, dpi);  // 30 pixels at 96 DPI
  face.lfWeight = FW_BOLD;
  GdiObject<HFONT> title(::CreateFontIndirectW(&face));
  face.lfHeight = -fontPixelHeight(100, dpi);
  face.lfWeight = FW_NORMAL;
  GdiObject<HFONT> note(::CreateFontIndirectW(&face));

  ::SetBkMode(dc, TRANSPARENT);
  RECT titlePlace = scaled(RECT{kMarkPanel.left, kMarkPanel.top + 28, kMarkPanel.right, kMarkPanel.top + 72}, dpi);
  {
    Selection font(dc, title.get());
    ::SetTextColor(dc, palette::kBandLeft);
    ::DrawTextW(dc, L"\u6C5F\u82CF\u5FEB3", -1, &titlePlace, DT_CENTER | DT_SINGLELINE | DT_VCENTER);  // 江苏快3
  }
  RECT notePlace = scaled(RECT{kMarkPanel.left, kMarkPanel.top + 78, kMarkPanel.right, kMarkPanel.top + 118}, dpi);
  Selection font(dc, note.get());
  ::SetTextColor(dc, RGB(0x6B, 0x7A, 0x8C));
  // 每日82期  08:40-22:10
  ::DrawTextW(dc, L"\u6BCF\u65E5 82 \u671F\n08:40 - 22:10", -1, &notePlace, DT_CENTER);
}

void paintPanel(HDC dc, const RECT& panel, int dpi) {
  const RECT shadow = scaled(RECT{panel.left + 1, panel.top + 2, panel.right + 1, panel.bottom + 2}, dpi);
  const int radius = scalePixels(10, dpi);
  fillRoundRect(dc, shadow, radius, RGB(0xD3, 0xDB, 0xE6), RGB(0xD3, 0xDB, 0xE6));
  fillRoundRect(dc, scaled(panel, dpi), radius, palette::kPanel, palette::kPanelBorder);
}

}  // namespace

void paintMainBackdrop(HDC dc, int width, int height, int dpi) {
  const int band = scalePixels(kMainBandHeight, dpi);
  fillGradient(dc, RECT{0, band, width, height}, palette::kBody, palette::kBodyBottom, true);
  fillGradient(dc, RECT{0, 0, width, band}, palette::kBandLeft, palette::kBandRight, false);

  for (const RECT& panel : {kMarkPanel, kLivePanel, kHistoryPanel, kPlanPanel}) paintPanel(dc, panel, dpi);

  paintMark(dc, dpi);

  // A thin line under the live draw's heading row, one pixel at any scale.
  RECT line = scaled(RECT{kLivePanel.left + 8, 84, kLivePanel.right - 8, 85}, dpi);
  line.bottom = line.top + 1;
  fillRoundRect(dc, line, 0, palette::kPanelBorder, palette::kPanelBorder);
}

}  // namespace k3
