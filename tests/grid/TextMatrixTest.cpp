/*
 * Tests the text table 类_文本矩阵操作, which can be filled from text split by column and row separators,
 * from a flat array with a column count, or from a two-dimensional array. Cells are read by
 * 1-based row and column or by a 1-based row-major index, and they can also be searched and
 * walked. Each bad call gives a neutral answer and one error box whose text starts with the class
 * name; takeReports drains these after each step, so every check sees only its own. A derived
 * class at the end shows that the report prefix and clear can be replaced, as the button matrix
 * does.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "text/GbkLiteral.h"
#include "grid/TextMatrix.h"
#include "tests/support/RecordingMessageBoxes.h"

namespace k3 {
namespace {

using Cells = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

// boxes is declared before matrix because matrix is built with it.
class TextMatrixTest : public ::testing::Test {
 protected:
  // Every cell through 取文本, so the reads are checked as well as the layout.
  Cells cellsOf(类_文本矩阵操作& matrix) {
    Cells cells(matrix.rowCount());
    for (int r = 1; r <= matrix.rowCount(); ++r) {
      for (int c = 1; c <= matrix.columnCount(); ++c) cells[r - 1].push_back(matrix.取文本(r, c));
    }
    return cells;
  }

  // The texts shown since the last call, each checked to be an error box with an OK button.
  Texts takeReports() {
    Texts texts;
    for (const auto& box : boxes.shown) {
      EXPECT_EQ(box.icon, MessageIcon::Error);
      EXPECT_EQ(box.buttons, MessageButtons::Ok);
      texts.push_back(box.text);
    }
    boxes.shown.clear();
    return texts;
  }

  // The one report expected for a bad call: the class-name prefix, then the operation and its
  // message.
  Texts report(const std::string& message) { return {"类_文本矩阵操作:"_gbk + message}; }

  // Two rows of three: a b c / d e f.
  void fillTwoByThree() { ASSERT_TRUE(matrix.初始化_数组({"a", "b", "c", "d", "e", "f"}, 3)); }

  test::RecordingMessageBoxes boxes;
  类_文本矩阵操作 matrix{boxes};
};

// A new table uses a space between columns and CRLF between rows.
TEST_F(TextMatrixTest, NewMatrixIsEmptyWithDefaultSeparators) {
  EXPECT_FALSE(matrix.isInitialised());
  EXPECT_EQ(matrix.rowCount(), 0);
  EXPECT_EQ(matrix.columnCount(), 0);
  EXPECT_EQ(matrix.cellCount(), 0.0);
  EXPECT_EQ(matrix.columnSeparator(), " ");
  EXPECT_EQ(matrix.rowSeparator(), "\r\n");
}

TEST_F(TextMatrixTest, InitialisesFromText) {
  struct Case {
    std::string source, columnSeparator, rowSeparator;
    Cells cells;
    int columnCount;
  } cases[] = {
      {"a b\r\nc d", " ", "\r\n", {{"a", "b"}, {"c", "d"}}, 2},
      {"a b\r\nc", " ", "\r\n", {{"a", "b"}, {"c", ""}}, 2},
      {"a\r\nb c d", " ", "\r\n", {{"a", "", ""}, {"b", "c", "d"}}, 3},
      {"a b\r\n", " ", "\r\n", {{"a", "b"}}, 2},
      {"a\r\n\r\nb", " ", "\r\n", {{"a"}, {"b"}}, 1},
      {"\r\n\r\n", " ", "\r\n", {}, 0},
      {"", " ", "\r\n", {}, 0},
      {"a  b", " ", "\r\n", {{"a", "", "b"}}, 3},
      {"a b", "", "\r\n", {{"a b"}}, 1},
      {"a,b;c,d;", ",", ";", {{"a", "b"}, {"c", "d"}}, 2},
      {"a b\r\nc d", " ", "", {{"a", "b\r\nc", "d"}}, 3},
      // 0x81 0x7C is one character whose second byte is '|'.
      {"\x81|x|y", "|", "\r\n", {{"\x81|x", "y"}}, 2},
      {"红马计划 超神计划\r\n必中计划"_gbk, " ", "\r\n", {{"红马计划"_gbk, "超神计划"_gbk}, {"必中计划"_gbk, ""}}, 2},
  };
  // With padding on, the text is split into rows first and empty lines are dropped, so a trailing
  // separator adds no row and "\r\n\r\n" gives no rows or columns. Short rows are padded with
  // empty cells to the widest row, two separators side by side give an empty cell, an empty
  // separator splits nothing, and splitting goes by whole GBK characters rather than single bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    类_文本矩阵操作 m{boxes};
    // The fourth argument lets short rows be padded; without it 初始化 fails, as
    // ShortRowsFailWithoutPadding shows.
    ASSERT_TRUE(m.初始化(c.source, c.columnSeparator, c.rowSeparator, true));
    EXPECT_TRUE(m.isInitialised());
    EXPECT_EQ(m.rowCount(), static_cast<int>(c.cells.size()));
    EXPECT_EQ(m.columnCount(), c.columnCount);
    EXPECT_EQ(cellsOf(m), c.cells);
    EXPECT_EQ(m.columnSeparator(), c.columnSeparator);
    EXPECT_EQ(m.rowSeparator(), c.rowSeparator);
    EXPECT_EQ(takeReports(), Texts{});
  }
}

TEST_F(TextMatrixTest, PlannerNamesMakeOneRow) {
  ASSERT_TRUE(
      matrix.初始化("红马计划 超神计划 蓝爵计划 神龙计划 必中计划 发财计划 财神计划 九天计划"_gbk, " ", "\r\n", true));
  EXPECT_EQ(matrix.rowCount(), 1);
  EXPECT_EQ(matrix.columnCount(), 8);
  EXPECT_EQ(matrix.取文本(1, 8), "九天计划"_gbk);
}

TEST_F(TextMatrixTest, RowTextsAreTheNonEmptySourceLines) {
  // The empty middle line is skipped, so row 2 is the third source line; its row text keeps both
  // spaces, while its cells are c, an empty cell and d.
  ASSERT_TRUE(matrix.初始化("a b\r\n\r\nc  d\r\n", " ", "\r\n", true));
  EXPECT_EQ(matrix.rowCount(), 2);
  EXPECT_EQ(matrix.取行文本(1), "a b");
  EXPECT_EQ(matrix.取行文本(2), "c  d");
  EXPECT_EQ(matrix.取文本(2, 3), "d");
}

TEST_F(TextMatrixTest, ShortRowsFailWithoutPadding) {
  // Rows of different lengths fail when padding is off, and the table is left not initialised.
  EXPECT_FALSE(matrix.初始化("a b\r\nc"));
  EXPECT_EQ(takeReports(), report("初始化:固定列文本矩阵出现列数差异"_gbk));
  EXPECT_FALSE(matrix.isInitialised());
  // What was read stays readable, the missing cell as an empty text.
  EXPECT_EQ(cellsOf(matrix), (Cells{{"a", "b"}, {"c", ""}}));
  EXPECT_EQ(takeReports(), Texts{});

  EXPECT_TRUE(matrix.初始化("a b\r\nc d"));
  EXPECT_TRUE(matrix.isInitialised());
}

TEST_F(TextMatrixTest, TextInitialisationReplacesEarlierContents) {
  fillTwoByThree();
  // The walk is started and moved one step so that its reset by 初始化 can be seen.
  matrix.beginIteration();
  ASSERT_TRUE(matrix.nextIteration());
  ASSERT_TRUE(matrix.初始化("x|y", "|", ";"));
  EXPECT_EQ(cellsOf(matrix), (Cells{{"x", "y"}}));
  // The walk was reset with the table.
  EXPECT_EQ(matrix.迭代_取数据(), "");
  EXPECT_EQ(takeReports(), report("迭代_取数据:迭代索引y小于1 迭代索引y=0"_gbk));
}

TEST_F(TextMatrixTest, ClearKeepsSeparators) {
  ASSERT_TRUE(matrix.初始化("x|y", "|", ";"));
  // The cells go, but the separators set by the last 初始化 stay.
  matrix.clear();
  EXPECT_FALSE(matrix.isInitialised());
  EXPECT_EQ(matrix.rowCount(), 0);
  EXPECT_EQ(matrix.columnCount(), 0);
  EXPECT_EQ(matrix.columnSeparator(), "|");
  EXPECT_EQ(matrix.rowSeparator(), ";");
}

TEST_F(TextMatrixTest, InitialisesFromArray) {
  struct Case {
    Texts texts;
    int columnCount;
    bool allowShortLastRow;
    Cells cells;
  } cases[] = {
      {{"a", "b", "c", "d", "e", "f"}, 3, false, {{"a", "b", "c"}, {"d", "e", "f"}}},
      {{"a", "b", "c", "d", "e", "f", "g"}, 3, true, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "", ""}}},
      {{"a", "b"}, 1, false, {{"a"}, {"b"}}},
      {{"a", "b"}, 5, true, {{"a", "b", "", "", ""}}},
      {{}, 3, false, {}},
  };
  // Texts fill rows from left to right; with a short last row allowed it is padded, so 7 texts at
  // 3 columns make a third row of g and two empty cells, and 2 texts at 5 columns make one padded
  // row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.size());
    类_文本矩阵操作 m{boxes};
    ASSERT_TRUE(m.初始化_数组(c.texts, c.columnCount, c.allowShortLastRow));
    EXPECT_TRUE(m.isInitialised());
    EXPECT_EQ(m.rowCount(), static_cast<int>(c.cells.size()));
    EXPECT_EQ(m.columnCount(), c.columnCount);
    EXPECT_EQ(cellsOf(m), c.cells);
    EXPECT_EQ(takeReports(), Texts{});
  }
}

TEST_F(TextMatrixTest, ArrayInitialisationFailures) {
  struct Case {
    Texts texts;
    int columnCount;
    bool allowShortLastRow;
    std::string message;
  } cases[] = {
      {{"a", "b", "c", "d", "e", "f", "g"}, 3, false, "初始化_数组:固定列文本矩阵出现列数差异"_gbk},
      {{"a"}, 0, true, "初始化_数组:列数小于1"_gbk},
      {{"a"}, -2, true, "初始化_数组:列数小于1"_gbk},
  };
  // Seven texts at 3 columns fail when a short last row is not allowed, and a column count below 1
  // fails even when it is; every failure leaves an empty, uninitialised table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columnCount);
    类_文本矩阵操作 m{boxes};
    EXPECT_FALSE(m.初始化_数组(c.texts, c.columnCount, c.allowShortLastRow));
    EXPECT_EQ(takeReports(), report(c.message));
    EXPECT_FALSE(m.isInitialised());
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
  }
}

TEST_F(TextMatrixTest, ArrayInitialisationsRefuseAnInitialisedMatrixUntilCleared) {
  fillTwoByThree();
  // The repeat check comes before the argument checks.
  EXPECT_FALSE(matrix.初始化_数组({"x"}, 0));
  EXPECT_FALSE(matrix.初始化_数组_二维({}));
  EXPECT_EQ(takeReports(), (Texts{"类_文本矩阵操作:初始化_数组:初始化被重复调用"_gbk,
                                  "类_文本矩阵操作:初始化_数组_二维:初始化被重复调用"_gbk}));
  EXPECT_EQ(matrix.取文本(2, 3), "f");

  matrix.clear();
  ASSERT_TRUE(matrix.初始化_数组_二维({{"x", "y"}}));
  matrix.clear();
  ASSERT_TRUE(matrix.初始化_数组({"p", "q"}, 1));
  EXPECT_EQ(cellsOf(matrix), (Cells{{"p"}, {"q"}}));
}

TEST_F(TextMatrixTest, InitialisesFromTwoDimensionalArray) {
  ASSERT_TRUE(matrix.初始化_数组_二维({{"a", "b", "c"}, {"d", "e", "f"}}));
  EXPECT_TRUE(matrix.isInitialised());
  EXPECT_EQ(matrix.rowCount(), 2);
  EXPECT_EQ(matrix.columnCount(), 3);
  EXPECT_EQ(cellsOf(matrix), (Cells{{"a", "b", "c"}, {"d", "e", "f"}}));
}

TEST_F(TextMatrixTest, RejectsWhatIsNotATwoDimensionalArray) {
  // Refused: no rows, rows with no cells, and rows of unequal length whichever row is longer.
  const Cells cases[] = {{}, {{}}, {{}, {}}, {{"a", "b"}, {"c"}}, {{"a"}, {"b", "c"}}};
  for (const auto& rows : cases) {
    SCOPED_TRACE(rows.size());
    类_文本矩阵操作 m{boxes};
    EXPECT_FALSE(m.初始化_数组_二维(rows));
    EXPECT_EQ(takeReports(), report("初始化_数组_二维:数组不为二维数组!"_gbk));
    EXPECT_FALSE(m.isInitialised());
    EXPECT_EQ(m.rowCount(), 0);
  }
}

// A column's text joins its cells with CRLF, and the flat index is (row - 1) × columns + column,
// so row 2, column 1 gives 4.
TEST_F(TextMatrixTest, ReadsByRowColumnAndIndex) {
  ASSERT_TRUE(matrix.初始化("a b c\r\nd e f", " ", "\r\n"));
  EXPECT_EQ(matrix.cellCount(), 6.0);
  EXPECT_EQ(matrix.取列文本(1), "a\r\nd");
  EXPECT_EQ(matrix.取列文本(3), "c\r\nf");
  const std::string rowMajor = "abcdef";
  for (int index = 1; index <= 6; ++index) {
    EXPECT_EQ(matrix.一维_取文本(index), rowMajor.substr(index - 1, 1)) << index;
  }
  for (int row = 1; row <= 2; ++row) {
    for (int column = 1; column <= 3; ++column) EXPECT_EQ(matrix.取一维索引(row, column), (row - 1) * 3 + column);
  }
  EXPECT_EQ(takeReports(), Texts{});
}

TEST_F(TextMatrixTest, ToTextUsesSpaceAndLineBreakWhateverTheSeparators) {
  ASSERT_TRUE(matrix.初始化("a,b;c", ",", ";", true));
  // toText always joins with a space and CRLF; the padded cell leaves the trailing space in "c ",
  // and the dropped empty last line of the second source adds no trailing break.
  EXPECT_EQ(matrix.toText(), "a b\r\nc ");
  ASSERT_TRUE(matrix.初始化("a b\r\nc d\r\n"));
  EXPECT_EQ(matrix.toText(), "a b\r\nc d");
}

// Each bad call answers with an empty text or -1 and raises exactly one report naming the
// operation and the offending value, INT_MIN included in full.
TEST_F(TextMatrixTest, BadAddressesAreReportedAndAnsweredNeutrally) {
  fillTwoByThree();
  const auto index = [&](int row, int column) { return std::to_string(matrix.取一维索引(row, column)); };
  struct Case {
    std::function<std::string()> call;
    std::string result;
    std::string message;
  } cases[] = {
      {[&] { return matrix.取文本(0, 1); }, "", "取文本:行索引小于1 行索引=0"_gbk},
      {[&] { return matrix.取文本(-3, 9); }, "", "取文本:行索引小于1 行索引=-3"_gbk},
      {[&] { return matrix.取文本(3, 1); }, "", "取文本:行索引(3)超出最大行2"_gbk},
      {[&] { return matrix.取文本(1, 0); }, "", "取文本:列索引小于1 行索引=0"_gbk},
      {[&] { return matrix.取文本(2, 4); }, "", "取文本:列索引(4)超出最大列3"_gbk},
      {[&] { return index(0, 1); }, "-1", "取一维索引:行索引小于1 行索引=0"_gbk},
      {[&] { return index(5, 1); }, "-1", "取一维索引:行索引(5)超出最大行2"_gbk},
      {[&] { return index(1, -1); }, "-1", "取一维索引:列索引小于1 行索引=-1"_gbk},
      {[&] { return index(1, 7); }, "-1", "取一维索引:列索引(7)超出最大列3"_gbk},
      {[&] { return matrix.取列文本(0); }, "", "取列文本:列索引小于1 行索引=0"_gbk},
      {[&] { return matrix.取列文本(4); }, "", "取列文本:列索引(4)超出最大列3"_gbk},
      {[&] { return matrix.取行文本(0); }, "", "取行文本:行索引小于1 行索引=0"_gbk},
      {[&] { return matrix.取行文本(3); }, "", "取行文本:行索引(3)超出最大行2"_gbk},
      // A table filled from an array has no source lines.
      {[&] { return matrix.取行文本(1); }, "", "取行文本:数组初始化的矩阵没有行文本"_gbk},
      {[&] { return matrix.一维_取文本(7); }, "", "一维_取文本:一维索引(7)超出最大索引6"_gbk},
      {[&] { return matrix.一维_取文本(0); }, "", "一维_取文本:一维索引小于1 一维索引=0"_gbk},
      {[&] { return matrix.一维_取文本(INT_MIN); }, "", "一维_取文本:一维索引小于1 一维索引=-2147483648"_gbk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.call(), c.result);
    EXPECT_EQ(takeReports(), report(c.message));
  }
}

// Empty text gives no rows and no columns, so toText reports; an empty array at 3 columns has
// columns but no rows, so 取列文本 reports the missing rows instead of a column out of range.
TEST_F(TextMatrixTest, EmptyTablesReportInsteadOfBuildingTexts) {
  ASSERT_TRUE(matrix.初始化(""));
  EXPECT_EQ(matrix.toText(), "");
  EXPECT_EQ(takeReports(), report("toText:矩阵没有行或列"_gbk));
  EXPECT_EQ(matrix.取列文本(1), "");
  EXPECT_EQ(takeReports(), report("取列文本:列索引(1)超出最大列0"_gbk));
  EXPECT_EQ(matrix.一维_取文本(1), "");
  EXPECT_EQ(takeReports(), report("一维_取文本:一维索引(1)超出最大索引0"_gbk));

  matrix.clear();
  ASSERT_TRUE(matrix.初始化_数组({}, 3));
  EXPECT_EQ(matrix.取列文本(2), "");
  EXPECT_EQ(takeReports(), report("取列文本:矩阵没有行"_gbk));
  EXPECT_EQ(matrix.toText(), "");
  EXPECT_EQ(takeReports(), report("toText:矩阵没有行或列"_gbk));
}

TEST_F(TextMatrixTest, ToRowColumnIsRowMajor) {
  fillTwoByThree();
  struct Case {
    int index, row, column;
  } cases[] = {{1, 1, 1}, {3, 1, 3}, {4, 2, 1}, {6, 2, 3}, {7, 3, 1}, {9, 3, 3}};
  for (const auto& c : cases) {
    int row = -1, column = -1;
    matrix.toRowColumn(c.index, row, column);
    EXPECT_EQ(row, c.row) << c.index;
    EXPECT_EQ(column, c.column) << c.index;
  }
  EXPECT_EQ(takeReports(), Texts{});
}

// A table with no columns reports and answers 0,0.
TEST_F(TextMatrixTest, ToRowColumnWithoutColumnsReportsInsteadOfDividingByZero) {
  int row = -1, column = -1;
  matrix.toRowColumn(5, row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(takeReports(), report("toRowColumn:矩阵没有列"_gbk));
}

TEST_F(TextMatrixTest, FindTextSearchesColumnByColumn) {
  // Padded, the rows are a x b / x a "" / b b x; findText searches column 1 top to bottom before
  // column 2, and indexOfText gives the row-major index of that same cell, or -1.
  ASSERT_TRUE(matrix.初始化("a x b\r\nx a\r\nb b x", " ", "\r\n", true));
  struct Case {
    std::string text;
    int row, column, index;
  } cases[] = {
      {"x", 2, 1, 4},                                     // (1,2) holds x too, but column 1 comes first
      {"a", 1, 1, 1},  {"b", 3, 1, 7},    {"", 2, 3, 6},  // the padded cell
      {"z", 0, 0, -1}, {"a x", 0, 0, -1},                 // cells compare whole and exact
      {"X", 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int row = -1, column = -1;
    EXPECT_EQ(matrix.findText(c.text, row, column), c.row != 0);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(matrix.indexOfText(c.text), c.index);
  }
  EXPECT_EQ(takeReports(), Texts{});
}

TEST_F(TextMatrixTest, WalksCells) {
  fillTwoByThree();
  struct Case {
    int row, column;
    std::string visited;
  } cases[] = {{0, 0, "abcdef"}, {2, 0, "def"}, {1, 0, "abc"}, {0, 3, "cf"}, {0, 1, "ad"}, {2, 2, "e"}};
  // Row and column 0 walk every cell in row-major order, a row alone walks that row, a column
  // alone walks that column, and both together visit one cell.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visited);
    matrix.beginIteration(c.row, c.column);
    std::string visited;
    while (matrix.nextIteration()) visited += matrix.迭代_取数据();
    EXPECT_EQ(visited, c.visited);
    // A finished walk stays finished and keeps its last cell.
    EXPECT_FALSE(matrix.nextIteration());
    EXPECT_EQ(matrix.迭代_取数据(), c.visited.substr(c.visited.size() - 1));
  }
  EXPECT_EQ(takeReports(), Texts{});
}

// Without beginIteration the whole padded table is walked: four steps, the last adding an empty
// cell to the text.
TEST_F(TextMatrixTest, WalkWithoutBeginCoversAllCells) {
  ASSERT_TRUE(matrix.初始化("a b\r\nc", " ", "\r\n", true));
  std::string visited;
  int steps = 0;
  for (; matrix.nextIteration(); ++steps) visited += matrix.迭代_取数据();
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(visited, "abc");
}

TEST_F(TextMatrixTest, EmptyTableHasNothingToWalk) {
  ASSERT_TRUE(matrix.初始化(""));
  const std::pair<int, int> walks[] = {{0, 0}, {1, 0}, {0, 1}};
  for (const auto& [row, column] : walks) {
    // An empty table yields no step, whether the walk is over all cells, one row or one column.
    matrix.beginIteration(row, column);
    EXPECT_FALSE(matrix.nextIteration());
  }
}

TEST_F(TextMatrixTest, WalkOutsideTheTableIsReportedOnRead) {
  fillTwoByThree();
  struct Case {
    int row, column;
    bool step;
    std::string message;
  } cases[] = {
      {0, 0, false, "迭代_取数据:迭代索引y小于1 迭代索引y=0"_gbk},
      {3, 0, true, "迭代_取数据:迭代索引y(3)超出最大行2"_gbk},
      {-1, 0, true, "迭代_取数据:迭代索引y小于1 迭代索引y=-1"_gbk},
      {0, 4, true, "迭代_取数据:迭代索引x(4)超出最大列3"_gbk},
      {1, -2, true, "迭代_取数据:迭代索引x小于1 迭代索引x=-2"_gbk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A row or column past the table still allows one step, and it is the read that reports;
    // without a step the row index is still 0.
    matrix.beginIteration(c.row, c.column);
    if (c.step) {
      ASSERT_TRUE(matrix.nextIteration());
    }
    EXPECT_EQ(matrix.迭代_取数据(), "");
    EXPECT_EQ(takeReports(), report(c.message));
  }
}

TEST_F(TextMatrixTest, ArrayInitialisationDropsLinesOfAFailedTextInitialisation) {
  // This failed 初始化 keeps its source lines, which the array 初始化 below must drop.
  ASSERT_FALSE(matrix.初始化("old line\r\nx"));
  takeReports();
  ASSERT_TRUE(matrix.初始化_数组({"a", "b"}, 2));
  EXPECT_EQ(matrix.取行文本(1), "");
  EXPECT_EQ(takeReports(), report("取行文本:数组初始化的矩阵没有行文本"_gbk));
  EXPECT_EQ(cellsOf(matrix), (Cells{{"a", "b"}}));
}

TEST_F(TextMatrixTest, CopiesAreDeep) {
  ASSERT_TRUE(matrix.初始化("a b\r\nc d"));
  // The copy and the assigned table keep their own cells and row texts after the source is filled
  // again.
  类_文本矩阵操作 copy = matrix;
  类_文本矩阵操作 assigned{boxes};
  assigned = matrix;
  ASSERT_TRUE(matrix.初始化("z"));
  for (auto* m : {&copy, &assigned}) {
    EXPECT_TRUE(m->isInitialised());
    EXPECT_EQ(cellsOf(*m), (Cells{{"a", "b"}, {"c", "d"}}));
    EXPECT_EQ(m->取行文本(2), "c d");
  }
}

// The button matrix derives from the text matrix and replaces these two operations.
class DerivedMatrix : public 类_文本矩阵操作 {
 public:
  using 类_文本矩阵操作::类_文本矩阵操作;
  // Every report raised in the base goes through this override, so the prefix changes for all of
  // them.
  void reportError(const std::string& message) override { messageBoxes().reportError("类_按钮矩阵:"_gbk + message); }
  void clear() override {
    ++clears;
    类_文本矩阵操作::clear();
  }
  int clears = 0;
};

TEST_F(TextMatrixTest, DerivedClassChangesPrefixAndClear) {
  DerivedMatrix derived{boxes};
  ASSERT_TRUE(derived.初始化("a b"));
  // 初始化 calls clear through the override before filling the table, so one call counts one clear,
  // and a failing 初始化 counts one more.
  EXPECT_EQ(derived.clears, 1);
  类_文本矩阵操作& base = derived;
  EXPECT_EQ(base.取文本(0, 1), "");
  EXPECT_FALSE(base.初始化("a b\r\nc"));
  EXPECT_EQ(derived.clears, 2);
  EXPECT_EQ(takeReports(), (Texts{"类_按钮矩阵:取文本:行索引小于1 行索引=0"_gbk,
                                  "类_按钮矩阵:初始化:固定列文本矩阵出现列数差异"_gbk}));
}

TEST_F(TextMatrixTest, HugeTablesStayCheapAndIndexesDoNotOverflow) {
  // One text spread over the widest possible row: padding must not be stored.
  ASSERT_TRUE(matrix.初始化_数组({"a", "b"}, INT_MAX, true));
  EXPECT_EQ(matrix.rowCount(), 1);
  EXPECT_EQ(matrix.cellCount(), static_cast<double>(INT_MAX));
  EXPECT_EQ(matrix.取文本(1, INT_MAX), "");
  EXPECT_EQ(matrix.一维_取文本(2), "b");
  EXPECT_EQ(matrix.indexOfText(""), 3);
  int row = 0, column = 0;
  EXPECT_FALSE(matrix.findText("z", row, column));
  matrix.beginIteration(1, 0);
  ASSERT_TRUE(matrix.nextIteration());
  EXPECT_EQ(matrix.迭代_取数据(), "a");

  // 50000 rows of 50000 columns: more cells than a 32-bit index can count.
  std::string source = "x";
  // Row 1 gets 50000 x cells and 49999 single-y rows follow, padded to 50000 columns: 50000 ×
  // 50000 = 2.5e9 cells.
  for (int i = 1; i < 50000; ++i) source += " x";
  for (int i = 1; i < 50000; ++i) source += "\r\ny";
  ASSERT_TRUE(matrix.初始化(source, " ", "\r\n", true));
  EXPECT_EQ(matrix.cellCount(), 2.5e9);
  // 42949 × 50000 + 1 = 2147450001 still fits in an int, while row 50000, column 50000 would be
  // 2.5e9, so it answers -1 and reports.
  EXPECT_EQ(matrix.取一维索引(42950, 1), 42949 * 50000 + 1);
  EXPECT_EQ(matrix.取一维索引(50000, 50000), -1);
  EXPECT_EQ(takeReports(), report("取一维索引:一维索引超出整数范围"_gbk));
  // Index INT_MAX lands in row 42950, column 33647, a padded cell, so the answer is empty with no
  // report.
  EXPECT_EQ(matrix.一维_取文本(INT_MAX), "");
  // The first y is in row 2, column 1, found first because the search goes column by column: (2 -
  // 1) × 50000 + 1 = 50001.
  EXPECT_EQ(matrix.indexOfText("y"), 50001);
  EXPECT_EQ(takeReports(), Texts{});
}

}  // namespace
}  // namespace k3
