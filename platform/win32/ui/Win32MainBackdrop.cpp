// The main window's background picture: the title band, a soft body, white panels behind
// the live draw, the history and the plans, and the game's name as the program's mark.  The
// panels frame the places of the main window's design.
#include "platform/win32/ui/Win32Backdrop.h"

namespace k3 {
namespace {

constexpr RECT kMarkPanel{4, 38, 186, 170};
constexpr RECT kLivePanel{190, 38, 996, 156};
constexpr RECT kHistoryPanel{2, 174, 188, 692};
constexpr RECT kPlanPanel{190, 160, 996, 468};

// The mark panel names the game rather than showing dice: dice in the picture would be
// read as a draw result.
void paintMark(HDC dc) {
  LOGFONTW face{};
  face.lfCharSet = GB2312_CHARSET;
  face.lfQuality = CLEARTYPE_QUALITY;
  ::lstrcpynW(face.lfFaceName, L"Microsoft YaHei", LF_FACESIZE);
  face.lfHeight = -30;
  face.lfWeight = FW_BOLD;
  GdiObject<HFONT> title(::CreateFontIndirectW(&face));
  face.lfHeight = -13;
  face.lfWeight = FW_NORMAL;
  GdiObject<HFONT> note(::CreateFontIndirectW(&face));

  ::SetBkMode(dc, TRANSPARENT);
  RECT titlePlace{kMarkPanel.left, kMarkPanel.top + 28, kMarkPanel.right, kMarkPanel.top + 72};
  {
    Selection font(dc, title.get());
    ::SetTextColor(dc, palette::kBandLeft);
    ::DrawTextW(dc, L"\u6C5F\u82CF\u5FEB3", -1, &titlePlace, DT_CENTER | DT_SINGLELINE | DT_VCENTER);  // 江苏快3
  }
  RECT notePlace{kMarkPanel.left, kMarkPanel.top + 78, kMarkPanel.right, kMarkPanel.top + 118};
  Selection font(dc, note.get());
  ::SetTextColor(dc, RGB(0x6B, 0x7A, 0x8C));
  // 每日82期  08:40-22:10
  ::DrawTextW(dc, L"\u6BCF\u65E5 82 \u671F\n08:40 - 22:10", -1, &notePlace, DT_CENTER);
}

void paintPanel(HDC dc, const RECT& panel) {
  fillRoundRect(dc, RECT{panel.left + 1, panel.top + 2, panel.right + 1, panel.bottom + 2}, 10, RGB(0xD3, 0xDB, 0xE6),
                RGB(0xD3, 0xDB, 0xE6));
  fillRoundRect(dc, panel, 10, palette::kPanel, palette::kPanelBorder);
}

}  // namespace

void paintMainBackdrop(HDC dc, int width, int height) {
  fillGradient(dc, RECT{0, kMainBandHeight, width, height}, palette::kBody, palette::kBodyBottom, true);
  fillGradient(dc, RECT{0, 0, width, kMainBandHeight}, palette::kBandLeft, palette::kBandRight, false);

  for (const RECT& panel : {kMarkPanel, kLivePanel, kHistoryPanel, kPlanPanel}) paintPanel(dc, panel);

  paintMark(dc);

  // A thin line under the live draw's heading row.
  fillRoundRect(dc, RECT{kLivePanel.left + 8, 84, kLivePanel.right - 8, 85}, 0, palette::kPanelBorder,
                palette::kPanelBorder);
}

}  // namespace k3
