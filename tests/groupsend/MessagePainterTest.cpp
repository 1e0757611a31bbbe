// A message drawn on the group-send window's canvas and taken as one picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/GbkLiteral.h"
#include "groupsend/MessagePainter.h"
#include "tests/support/FakeUiToolkit.h"

namespace k3 {
namespace {

using Lines = std::vector<std::string>;

std::string asText(const PictureData& picture) { return {picture.begin(), picture.end()}; }

class MessagePainterTest : public testing::Test {
 protected:
  MessagePainterTest() {
    window = ui.loadWindow(groupSendWindowDesign(), handlers);
    canvas = ui.control(window, "画板1"_gbk);
    painter.bindCanvas(canvas);
  }

  test::FakeUiToolkit ui;
  WindowHandlers handlers;
  WindowId window = 0;
  ControlRef canvas;
  MessagePainter painter{ui};
};

TEST_F(MessagePainterTest, BindingMakesTheCanvasAsWideAsAPictureInItsPlaceUnseen) {
  const Rect bounds = ui.bounds(canvas);
  EXPECT_EQ(bounds.left, 376);
  EXPECT_EQ(bounds.top, 424);
  EXPECT_EQ(bounds.width, 777);
  EXPECT_EQ(bounds.height, 40);
  EXPECT_FALSE(ui.visible(canvas));
}

TEST_F(MessagePainterTest, AThreeLineMessageIsOnePictureOf57PixelsAtTop943) {
  const std::string message = "第一行\r\n第二行|*|还是第二行\r\n第三行"_gbk;
  const PictureData picture = painter.paint(message);

  const Rect bounds = ui.bounds(canvas);
  EXPECT_EQ(bounds.top, 943);
  EXPECT_EQ(bounds.height, 57);
  EXPECT_EQ(bounds.width, 777);
  EXPECT_EQ(bounds.left, 376);
  // Drawn unchanged, split markers included, 19 pixels a line.
  EXPECT_EQ(ui.at(canvas).drawnLines, (Lines{"第一行"_gbk, "第二行|*|还是第二行"_gbk, "第三行"_gbk}));
  EXPECT_EQ(ui.at(canvas).drawnLineHeight, 19);
  EXPECT_EQ(asText(picture), "picture 777x57\n" + "第一行\n第二行|*|还是第二行\n第三行"_gbk);
}

TEST_F(MessagePainterTest, EveryLineBreakAddsALineOfHeight) {
  struct Case {
    std::string message;
    int height;
  };
  std::string longMessage;
  for (int line = 1; line <= 40; ++line) longMessage += "行"_gbk + std::to_string(line) + (line < 40 ? "\r\n" : "");
  const Case cases[] = {
      {"", 19},
      {"一行", 19},
      {"一行\r\n", 38},  // the line after the last break counts
      {"\r\n\r\n", 57},
      {"a\nb\rc", 19},         // only CR LF ends a line
      {longMessage, 40 * 19},  // taller than the window leaves room for: still unseen
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(painter.paint(c.message).empty()) << c.message;
    EXPECT_EQ(ui.bounds(canvas).height, c.height) << c.message;
    EXPECT_EQ(ui.bounds(canvas).top, 1000 - c.height) << c.message;
    EXPECT_FALSE(ui.visible(canvas)) << c.message;
  }
}

TEST_F(MessagePainterTest, EachMessageStartsOnAClearedCanvas) {
  painter.paint("旧的计划\r\n旧的结束语"_gbk);
  const PictureData picture = painter.paint("新的计划"_gbk);
  EXPECT_EQ(ui.at(canvas).drawnLines, Lines{"新的计划"_gbk});
  EXPECT_EQ(asText(picture), "picture 777x19\n" + "新的计划"_gbk);
  EXPECT_EQ(ui.at(canvas).canvasClears, 2);
}

TEST_F(MessagePainterTest, NoPictureWithoutACanvas) {
  MessagePainter unbound(ui);
  EXPECT_TRUE(unbound.paint("计划"_gbk).empty());
  ui.destroyWindow(window);
  EXPECT_TRUE(painter.paint("计划"_gbk).empty());
  EXPECT_EQ(ui.invalidUses, 0);
}

}  // namespace
}  // namespace k3
