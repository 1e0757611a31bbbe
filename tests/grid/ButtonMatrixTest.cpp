// Grids of button copies laid out from caption tables, on the in-memory toolkit.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "text/GbkLiteral.h"
#include "grid/ButtonMatrix.h"
#include "tests/support/FakeUiToolkit.h"
#include "tests/support/RecordingMessageBoxes.h"

namespace k3 {
namespace {

using Texts = std::vector<std::string>;

// The design is parsed once and shared by every test; the hidden cell button inside the area
// canvas is the one copied, and the label lies outside the grid so it can stand for a control that
// is no copy.
const WindowDesign& gridWindow() {
  static const WindowDesign design = *parseWindowDesign(
      "window|GridWindow|Grid|0|0|900|400|own\n"
      "control|area|canvas||0|0|800|300\n"
      "control|cell|toggleButton|area|8|8|140|31|template||hidden\n"
      "control|label|label||0|0|10|10|not a copy\n");
  return design;
}

// Members are built in declaration order, so ui and boxes exist before grid, which takes both; the
// constructor loads the window, so every test starts with the template button and no copies.
class ButtonMatrixTest : public testing::Test {
 protected:
  ButtonMatrixTest() {
    window = ui.loadWindow(gridWindow(), handlers);
    templateButton = ui.control(window, "cell");
  }

  // Every box shown since the last call, each checked to be an error box with an OK button.
  Texts takeReports() {
    Texts texts;
    for (const auto& box : boxes.shown) {
      EXPECT_EQ(box.icon, MessageIcon::Error);
      EXPECT_EQ(box.buttons, MessageButtons::Ok);
      texts.push_back(box.text);
    }
    // Clearing lets the next call see only reports raised after this one.
    boxes.shown.clear();
    return texts;
  }

  std::vector<ControlRef> buttons() {
    std::vector<ControlRef> all;
    grid.getButtons(all);
    return all;
  }

  WindowHandlers handlers;
  test::FakeUiToolkit ui;
  test::RecordingMessageBoxes boxes;
  WindowId window = 0;
  ControlRef templateButton;
  类_按钮矩阵 grid{boxes, ui};
};

TEST_F(ButtonMatrixTest, TheFormulaGridOfTheMainWindow) {
  ASSERT_TRUE(
      grid.初始化("和值大小 和值单双 独胆定1码 独胆定2码 个位定2码\r\n"
                  "个位定3码 个位定4码 十位定2码 十位定3码 十位定4码\r\n"
                  "百位定2码 百位定3码 百位定4码 三不同号通选 二不同号\r\n"
                  "二同号复选"_gbk,
                  " ", "\r\n", true));
  // The expected places below follow from these numbers: tops start at 4 and step by 31 + 1 = 32,
  // lefts start at 10 and step by 140 + 20 = 160.
  grid.复制矩阵(templateButton, 4, 10, 1, 20, true);
  // Padding was allowed, so the last row of one caption is filled out to five cells and 4 × 5 = 20
  // copies are made.
  ASSERT_EQ(buttons().size(), 20u);
  EXPECT_EQ(ui.copiesOf(templateButton), buttons());
  const std::array lefts{10, 170, 330, 490, 650};
  const std::array tops{4, 36, 68, 100};
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 5; ++c) {
      ControlRef button;
      ASSERT_TRUE(grid.取按钮_索引(r, c, button));
      const test::FakeControl& copy = ui.at(button);
      EXPECT_EQ((std::array{copy.bounds.left, copy.bounds.top, copy.bounds.width, copy.bounds.height}),
                (std::array{lefts[c - 1], tops[r - 1], 140, 31}))
          << r << "," << c;
      EXPECT_EQ(copy.text, grid.取文本(r, c));
      // The mark is column first, then row: row 2, column 3 gives "3,2".
      EXPECT_EQ(copy.tag, std::to_string(c) + "," + std::to_string(r));
      // Empty cells keep their place, hidden.
      EXPECT_EQ(copy.visible, r < 4 || c == 1) << r << "," << c;
      EXPECT_TRUE(copy.enabled);
      EXPECT_EQ(ui.controlName(button), "cell") << "a copy raises the template's events";
    }
  }
  int bottom = 0;
  int right = 0;
  grid.gridExtent(bottom, right);
  // Bottom is the last top plus the height, 100 + 31 = 131; right is the last left plus the width,
  // 650 + 140 = 790.
  EXPECT_EQ(bottom, 131);
  EXPECT_EQ(right, 790);
  EXPECT_TRUE(takeReports().empty());
  EXPECT_EQ(ui.invalidUses, 0);
}

TEST_F(ButtonMatrixTest, MarksAreColumnThenRow) {
  ASSERT_TRUE(grid.初始化("a b c\r\nd e f"));
  grid.复制矩阵(templateButton);
  Texts marks;
  for (const ControlRef& button : buttons()) marks.push_back(ui.tag(button));
  EXPECT_EQ(marks, (Texts{"1,1", "2,1", "3,1", "1,2", "2,2", "3,2"}));

  int row = 0;
  int column = 0;
  // The mark splits at its comma into column then row, so "3,2" is row 2, column 3; a mark that
  // does not split into exactly two parts is reported with its part count.
  EXPECT_TRUE(grid.取按钮坐标_标记("3,2", row, column));
  EXPECT_EQ((std::array{row, column}), (std::array{2, 3}));
  EXPECT_FALSE(grid.取按钮坐标_标记("32", row, column));
  EXPECT_FALSE(grid.取按钮坐标_标记("1,2,3", row, column));
  EXPECT_EQ(takeReports(), (Texts{"类_按钮矩阵:取按钮坐标_标记:按钮标记分割数量为（1）不等于2"_gbk,
                                  "类_按钮矩阵:取按钮坐标_标记:按钮标记分割数量为（3）不等于2"_gbk}));

  // Default places: top 12, left 8, gaps of 8.
  EXPECT_EQ(ui.bounds(buttons()[4]).left, 8 + 148);
  // Index 4 in the row-major list is row 2, column 2: one step of 140 + 8 across and one of 31 + 8
  // down.
  EXPECT_EQ(ui.bounds(buttons()[4]).top, 12 + 39);
}

TEST_F(ButtonMatrixTest, MarksFromAMarkTable) {
  ASSERT_TRUE(grid.初始化("a b\r\nc", " ", "\r\n", true));
  // A mark table replaces the coordinate marks; a cell the table does not reach, here row 2,
  // column 2, gets an empty mark.
  grid.复制矩阵(templateButton, 0, 0, 0, 0, false, std::string("x y\r\nz"));
  Texts marks;
  for (const ControlRef& button : buttons()) marks.push_back(ui.tag(button));
  EXPECT_EQ(marks, (Texts{"x", "y", "z", ""}));
}

TEST_F(ButtonMatrixTest, FindingButtons) {
  ASSERT_TRUE(grid.初始化("a b c\r\nd e f"));
  grid.复制矩阵(templateButton);
  ControlRef e;
  grid.getButtonByTitle("e", e);
  EXPECT_EQ(ui.text(e), "e");
  int row = 0;
  int column = 0;
  EXPECT_TRUE(grid.findButton(e, row, column));
  EXPECT_EQ((std::array{row, column}), (std::array{2, 2}));

  // The template itself, a control that was never copied and a null reference are all refused, and
  // findButton then sets both outputs to 0 instead of leaving the 9s.
  for (const ControlRef& stranger : {templateButton, ui.control(window, "label"), ControlRef{}}) {
    row = column = 9;
    EXPECT_FALSE(grid.findButton(stranger, row, column));
    EXPECT_EQ((std::array{row, column}), (std::array{0, 0}));
  }
  // Starting from a non-null reference shows that a missing title sets the output to null rather
  // than leaving it as it was.
  ControlRef none{1, 1};
  grid.getButtonByTitle("absent", none);
  EXPECT_TRUE(none.isNull());
  EXPECT_TRUE(takeReports().empty());
}

TEST_F(ButtonMatrixTest, BadCellsAreReported) {
  ASSERT_TRUE(grid.初始化("a b c\r\nd e f"));
  grid.复制矩阵(templateButton);
  const struct {
    int row, column;
    std::string report;
  } cases[] = {
      {0, 1, "取按钮_索引:行索引小于1 行索引=0"_gbk},
      {3, 1, "取按钮_索引:行索引(3)超出最大行2"_gbk},
      {1, -1, "取按钮_索引:列索引小于1 行索引=-1"_gbk},
      {2, 4, "取按钮_索引:列索引(4)超出最大列3"_gbk},
  };
  for (const auto& c : cases) {
    // The sentinel shows that a refused lookup leaves the output untouched.
    ControlRef button{7, 7};
    EXPECT_FALSE(grid.取按钮_索引(c.row, c.column, button));
    EXPECT_EQ(button, (ControlRef{7, 7}));
    EXPECT_EQ(takeReports(), Texts{"类_按钮矩阵:"_gbk + c.report});
  }
  // Inherited operations report under this class's name too.
  EXPECT_EQ(grid.取文本(0, 1), "");
  EXPECT_EQ(takeReports(), Texts{"类_按钮矩阵:取文本:行索引小于1 行索引=0"_gbk});
}

TEST_F(ButtonMatrixTest, BuildingBeforeCaptionsIsReported) {
  // Without a caption table the build is reported and nothing is copied, and the extent is set to
  // 0,0 rather than keeping the -1s.
  grid.复制矩阵(templateButton);
  EXPECT_EQ(takeReports(), Texts{"类_按钮矩阵:复制矩阵:未初始化标题矩阵"_gbk});
  EXPECT_TRUE(buttons().empty());
  EXPECT_TRUE(ui.copiesOf(templateButton).empty());
  int bottom = -1;
  int right = -1;
  grid.gridExtent(bottom, right);
  EXPECT_EQ((std::array{bottom, right}), (std::array{0, 0}));
}

TEST_F(ButtonMatrixTest, RebuildingDestroysTheEarlierCopies) {
  ASSERT_TRUE(grid.初始化("a b\r\nc d"));
  grid.复制矩阵(templateButton);
  const std::vector<ControlRef> first = buttons();
  // Building again with other places destroys every copy of the first build, so only the four new
  // copies remain.
  grid.复制矩阵(templateButton, 0, 0);
  EXPECT_EQ(ui.copiesOf(templateButton), buttons());
  EXPECT_EQ(buttons().size(), 4u);
  for (const ControlRef& old : first) EXPECT_TRUE(ui.at(old).destroyed);

  // New captions destroy the copies too, and replace the table rather than add to it.
  ASSERT_TRUE(grid.初始化("x y z"));
  EXPECT_TRUE(ui.copiesOf(templateButton).empty());
  EXPECT_TRUE(buttons().empty());
  EXPECT_EQ(grid.rowCount(), 1);
  EXPECT_EQ(grid.toText(), "x y z");
  grid.复制矩阵(templateButton);
  EXPECT_EQ(ui.copiesOf(templateButton).size(), 3u);

  // clear removes the copies and also forgets the template button.
  grid.clear();
  EXPECT_TRUE(ui.copiesOf(templateButton).empty());
  EXPECT_TRUE(grid.templateButton().isNull());
  EXPECT_TRUE(takeReports().empty());
  EXPECT_EQ(ui.invalidUses, 0);
}

}  // namespace
}  // namespace k3
