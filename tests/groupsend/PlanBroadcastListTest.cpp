// The chosen formulas: the plan box they fill, the draws they feed to the plan manager, and
// the group-send message they compose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/GbkLiteral.h"
#include "text/GbkString.h"
#include "groupsend/MessageSender.h"
#include "groupsend/PlanBroadcastList.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "tests/support/FakeUiToolkit.h"

namespace k3 {
namespace {

using Texts = std::vector<std::string>;

struct RecordingSender : MessageSender {
  void sendToChecked(const std::string& message) override { messages.push_back(message); }
  Texts messages;
};

const WindowDesign& planWindow() {
  static const WindowDesign design = *parseWindowDesign(
      "window|PlanWindow|Plans|0|0|900|400|own\n"
      "control|box|editBox||0|0|500|200\n"
      "control|a|toggleButton||0|210|140|31|和值大小\n"
      "control|b|toggleButton||150|210|140|31|个位定3码\n"
      "control|c|toggleButton||300|210|140|31|二不同号\n"
      "control|unknown|toggleButton||450|210|140|31|没有这个公式\n");
  return design;
}

// The draws 041 to 045, newest first, as the main window keeps them.
DrawHistory fiveDraws() {
  return {{"20261211", "045", "", "2,2,5", 9},
          {"20261211", "044", "", "1,4,6", 11},
          {"20261211", "043", "", "3,3,4", 10},
          {"20261211", "042", "", "2,5,6", 13},
          {"20261211", "041", "", "1,2,3", 6}};
}

const std::string& redHorseSumBigSmall() {
  static const std::string text =
      "041-043期 红马计划和值大小【大】 <042期-2,5,6>→中\r\n"
      "043-045期 红马计划和值大小【大】 <044期-1,4,6>→中\r\n"
      "045-047期 红马计划和值大小【大】 等开\r\n"_gbk;
  return text;
}

// A click on a formula button reaches the list, as in the main window.
struct ForwardingHandlers : WindowHandlers {
  void clicked(ControlRef button) override { list->onFormulaToggled(button); }
  PlanBroadcastList* list = nullptr;
};

class PlanBroadcastListTest : public testing::Test {
 protected:
  PlanBroadcastListTest() {
    handlers.list = &list;
    window = ui.loadWindow(planWindow(), handlers);
    for (const std::string& name : {"和值大小"_gbk, "个位定3码"_gbk, "二不同号"_gbk}) {
      EXPECT_TRUE(plans.addFormula(name, name, 3));
    }
    list.bindPlanBox(box());
  }

  ControlRef box() const { return ui.control(window, "box"); }
  ControlRef button(const char* name) const { return ui.control(window, name); }
  std::string boxText() const { return ui.text(box()); }

  test::FakeUiToolkit ui;
  WindowId window = 0;
  FormulaNameDispatch dispatch;
  PlanManager plans{dispatch};
  DrawHistory history = fiveDraws();
  RecordingSender sender;
  PlanBroadcastList list{ui, plans, history, sender};
  ForwardingHandlers handlers;
};

TEST_F(PlanBroadcastListTest, ThePlannerReplaysTheHistoryOldestFirst) {
  ui.click(button("a"));
  list.onPlannerSelected("红马计划"_gbk);
  EXPECT_EQ(boxText(), redHorseSumBigSmall() + "\r\n\r\n");
  EXPECT_EQ(plans.plannerNameText(), "红马计划"_gbk);

  // Another planner: other forecasts for the same draws, the formula still chosen.
  list.onPlannerSelected("超神计划"_gbk);
  EXPECT_EQ(list.chosen(), Texts{"和值大小"_gbk});
  EXPECT_NE(boxText().find("超神计划和值大小"_gbk), std::string::npos);
  EXPECT_EQ(boxText().find("红马计划"_gbk), std::string::npos);

  // Back again: the plans are rebuilt from nothing, not added to.
  list.onPlannerSelected("红马计划"_gbk);
  EXPECT_EQ(boxText(), redHorseSumBigSmall() + "\r\n\r\n");
  EXPECT_GT(ui.at(box()).caretMovesToEnd, 0);
}

TEST_F(PlanBroadcastListTest, FormulasShowInTheOrderSwitchedOn) {
  list.onPlannerSelected("红马计划"_gbk);
  for (const char* name : {"c", "a", "b", "b"}) ui.click(button(name));
  EXPECT_EQ(list.chosen(), (Texts{"二不同号"_gbk, "和值大小"_gbk}));
  EXPECT_EQ(list.chosenCount(), 2);
  EXPECT_EQ(boxText(), plans.renderPlanText("二不同号"_gbk) + "\r\n\r\n" + redHorseSumBigSmall() + "\r\n\r\n");

  // Switching off a formula that was never on removes nothing.
  list.onFormulaToggled(button("unknown"));
  EXPECT_EQ(list.chosenCount(), 2);
  // A formula the plan manager does not know shows as an empty plan.
  ui.click(button("unknown"));
  EXPECT_EQ(boxText(), plans.renderPlanText("二不同号"_gbk) + "\r\n\r\n" + redHorseSumBigSmall() + "\r\n\r\n\r\n\r\n");
  EXPECT_EQ(PlanBroadcastList::indexOfText(list.chosen(), "没有这个公式"_gbk), 3);
  EXPECT_EQ(PlanBroadcastList::indexOfText(list.chosen(), "x"), 0);
}

TEST_F(PlanBroadcastListTest, ANewDrawIsTrackedAndShown) {
  // Up to 043, then 044: the draw that closes the second plan.
  history.erase(history.begin());
  const DrawRecord newest = history.front();
  history.erase(history.begin());
  ui.click(button("a"));
  list.onPlannerSelected("红马计划"_gbk);
  EXPECT_NE(boxText(), redHorseSumBigSmall() + "\r\n\r\n");
  list.onNewDraw(newest);
  EXPECT_EQ(boxText(), redHorseSumBigSmall() + "\r\n\r\n");
  // An empty record, as the history holds when the service sent fewer draws, changes nothing.
  list.onNewDraw(DrawRecord{});
  EXPECT_EQ(boxText(), redHorseSumBigSmall() + "\r\n\r\n");
}

// A plan manager whose formulas render, after one draw, to plan texts of the given sizes.
// The display name pads the text; names whose forecast hits at once render two lines, so
// the search tries other first letters until one renders a single line of the right size.
class SizedPlans {
 public:
  explicit SizedPlans(const std::vector<std::size_t>& sizes) {
    plans_.setPlanner("红马计划"_gbk);
    for (std::size_t size : sizes) names_.push_back(nameOfSize(size));
    for (const std::string& name : names_) EXPECT_TRUE(plans_.addFormula("和值大小"_gbk, name, 3));
    plans_.addDraw("041", "1,2,3", 6);
    for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(plans_.renderPlanText(names_[i]).size(), sizes[i]);
  }
  PlanManager& plans() { return plans_; }
  const Texts& names() const { return names_; }

 private:
  std::string nameOfSize(std::size_t size) const {
    for (char first = 'a'; first <= 'z'; ++first) {
      long long length = static_cast<long long>(size) / 2;
      for (int attempt = 0; attempt < 4 && length >= 1; ++attempt) {
        PlanManager scratch(dispatch_);
        scratch.setPlanner("红马计划"_gbk);
        const std::string name = first + std::string(static_cast<std::size_t>(length - 1), 'x');
        scratch.addFormula("和值大小"_gbk, name, 3);
        scratch.addDraw("041", "1,2,3", 6);
        const std::size_t rendered = scratch.renderPlanText(name).size();
        if (rendered == size) return name;
        length += static_cast<long long>(size) - static_cast<long long>(rendered);
      }
    }
    ADD_FAILURE() << "no plan of " << size << " bytes";
    return "";
  }

  FormulaNameDispatch dispatch_;
  PlanManager plans_{dispatch_};
  Texts names_;
};

std::vector<std::size_t> pieceSizes(const std::string& message) {
  std::vector<std::size_t> sizes;
  for (const std::string& piece : gbkSplit(message, "|*|")) sizes.push_back(piece.size());
  return sizes;
}

TEST(PlanBroadcastListCompose, MessagesAreSplitWhereTheyGrowTooLong) {
  const struct {
    std::vector<std::size_t> plans;
    std::size_t closing;
    std::vector<std::size_t> pieces;
  } cases[] = {
      // Plans, their separators and the closing: 4612 bytes, yet under the limit of 3900
      // until the last plan, which takes no marker.
      {{1500, 1500, 1500}, 100, {4612}},
      // Past the limit after the second plan; each later plan travels alone.
      {{2500, 2500, 2500, 2500, 2500}, 100, {5008, 2504, 2504, 2604}},
      // A closing of 4000 bytes leaves no room: a marker after every plan but the last.
      {{100, 100, 100}, 4000, {104, 104, 4104}},
  };
  for (const auto& c : cases) {
    SizedPlans sized(c.plans);
    test::FakeUiToolkit ui;
    DrawHistory history;
    RecordingSender sender;
    PlanBroadcastList list(ui, sized.plans(), history, sender);
    WindowHandlers handlers;
    for (const std::string& name : sized.names()) {
      // Chosen the way a click on a formula button chooses it.
      const WindowId window = ui.loadWindow(planWindow(), handlers);
      const ControlRef button = ui.control(window, "a");
      ui.setText(button, name);
      ui.setChecked(button, true);
      list.onFormulaToggled(button);
    }
    const std::string closing(c.closing, 'c');
    list.composeAndSend(closing);
    ASSERT_EQ(sender.messages.size(), 1u);
    EXPECT_EQ(pieceSizes(sender.messages[0]), c.pieces) << c.plans.size() << " plans";
    EXPECT_EQ(sender.messages[0].substr(sender.messages[0].size() - closing.size()), closing);
  }
}

TEST_F(PlanBroadcastListTest, NothingChosenSendsAnEmptyMessage) {
  list.composeAndSend("结束语"_gbk);
  EXPECT_EQ(sender.messages, Texts{""});
  ui.click(button("a"));
  list.onPlannerSelected("红马计划"_gbk);
  list.composeAndSend("结束语"_gbk);
  EXPECT_EQ(sender.messages.back(), redHorseSumBigSmall() + "\r\n\r\n结束语"_gbk);
}

}  // namespace
}  // namespace k3
