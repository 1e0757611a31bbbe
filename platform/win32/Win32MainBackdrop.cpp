// The main window's background picture: the title band, a soft body, white panels behind
// the live draw, the history and the plans, and three dice as the program's mark.  The
// panels frame the places of the main window's design.
#include <array>

#include "platform/win32/Win32Backdrop.h"

namespace k3 {
namespace {

constexpr RECT kMarkPanel{4, 38, 186, 170};
constexpr RECT kLivePanel{190, 38, 996, 156};
constexpr RECT kHistoryPanel{2, 174, 188, 692};
constexpr RECT kPlanPanel{190, 160, 996, 468};

constexpr COLORREF kPip = RGB(0x23, 0x30, 0x3F);
constexpr COLORREF kRedPip = RGB(0xC0, 0x39, 0x2B);

// Pip places on a 3 x 3 grid (column, row from 0 to 2) for the faces 1 to 6.
struct Pip {
  int column;
  int row;
};

std::array<Pip, 6> pipsOf(int face, int& count) {
  switch (face) {
    case 1:
      count = 1;
      return {{{1, 1}}};
    case 2:
      count = 2;
      return {{{0, 0}, {2, 2}}};
    case 3:
      count = 3;
      return {{{0, 0}, {1, 1}, {2, 2}}};
    case 4:
      count = 4;
      return {{{0, 0}, {2, 0}, {0, 2}, {2, 2}}};
    case 5:
      count = 5;
      return {{{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}}};
    default:
      count = 6;
      return {{{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};
  }
}

void paintDie(HDC dc, int left, int top, int size, int face) {
  fillRoundRect(dc, RECT{left + 3, top + 3, left + size + 3, top + size + 3}, 12, RGB(0xC9, 0xD2, 0xDE),
                RGB(0xC9, 0xD2, 0xDE));
  fillRoundRect(dc, RECT{left, top, left + size, top + size}, 12, palette::kPanel, RGB(0x9A, 0xAB, 0xC0));
  int count = 0;
  const std::array<Pip, 6> pips = pipsOf(face, count);
  // Chinese dice have red pips on the faces one and four.
  const COLORREF colour = face == 1 || face == 4 ? kRedPip : kPip;
  const int step = size / 4;
  const int radius = face == 1 ? size / 8 : size / 11;
  for (int i = 0; i < count; ++i) {
    const int x = left + step * (pips[i].column + 1);
    const int y = top + step * (pips[i].row + 1);
    fillRoundRect(dc, RECT{x - radius, y - radius, x + radius + 1, y + radius + 1}, radius * 2, colour, colour);
  }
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

  constexpr int kDie = 44;
  constexpr int kGap = 12;
  const int left = kMarkPanel.left + (kMarkPanel.right - kMarkPanel.left - 3 * kDie - 2 * kGap) / 2;
  const int top = kMarkPanel.top + (kMarkPanel.bottom - kMarkPanel.top - kDie) / 2;
  int face = 0;
  for (int die : {4, 1, 6}) paintDie(dc, left + (kDie + kGap) * face++, top, kDie, die);

  // A thin line under the live draw's heading row.
  fillRoundRect(dc, RECT{kLivePanel.left + 8, 84, kLivePanel.right - 8, 85}, 0, palette::kPanelBorder,
                palette::kPanelBorder);

  GdiObject<HBRUSH> edge(::CreateSolidBrush(palette::kBandLeft));
  const RECT all{0, 0, width, height};
  ::FrameRect(dc, &all, edge.get());
}

}  // namespace k3
