// The in-memory toolkit builds the updater's design like any other and keeps to what the
// real controls do: a number box takes digits up to its limit, a progress bar stays in range.
#include <gtest/gtest.h>

#include "tests/support/FakeUiToolkit.h"
#include "text/GbkLiteral.h"

namespace k3::test {
namespace {

TEST(FakeUiToolkit, ANumberBoxTakesDigitsUpToItsLimit) {
  FakeUiToolkit ui;
  WindowHandlers handlers;
  const WindowId window = ui.loadWindow(updaterWindowDesign(), handlers);
  const ControlRef box = ui.control(window, "编辑框_速度限制"_gbk);
  ASSERT_FALSE(box.isNull());
  EXPECT_EQ(ui.text(box), "0");

  const struct {
    std::uint32_t character;
    bool taken;
  } typing[] = {
      {'1', true}, {'x', false}, {' ', false}, {0x4E00, false}, {'2', true}, {'3', true},
      {'4', true}, {'5', true},  {'6', true},  {'7', false},    {8, true},
  };
  for (const auto& key : typing) EXPECT_EQ(ui.typeChar(box, key.character).has_value(), key.taken) << key.character;
  // Seven digits at most: the starting 0 and six more.
  EXPECT_EQ(ui.text(box), "0123456");
}

TEST(FakeUiToolkit, AProgressBarHoldsThousandthsOfTheWhole) {
  FakeUiToolkit ui;
  WindowHandlers handlers;
  const WindowId window = ui.loadWindow(updaterWindowDesign(), handlers);
  const ControlRef bar = ui.control(window, "进度条_下载"_gbk);
  const struct {
    int set;
    int shown;
  } cases[] = {{0, 0}, {250, 250}, {1000, 1000}, {1001, 1000}, {-5, 0}};
  for (const auto& c : cases) {
    ui.setProgress(bar, c.set);
    EXPECT_EQ(ui.at(bar).progress, c.shown) << c.set;
  }
  // Only a progress bar has a position.
  const ControlRef label = ui.control(window, "标签_标题"_gbk);
  ui.setProgress(label, 500);
  EXPECT_EQ(ui.at(label).progress, 0);
  EXPECT_EQ(ui.invalidUses, 0);
}

}  // namespace
}  // namespace k3::test
