/*
 * Builds both texts from the plan manager's rendered plan texts. The plan box gets every chosen
 * plan followed by an empty line, while the message adds split markers and the closing words.
 */
#include "groupsend/PlanMessages.h"

#include "text/GbkLiteral.h"
#include "plan/PlanManager.h"

namespace k3 {

std::string planBoxText(const PlanManager& plans, const std::vector<std::string>& chosen) {
  std::string text;
  for (const std::string& formula : chosen) text += plans.renderPlanText(formula) + kPlanSeparator;
  return text;
}

std::string joinMessagePieces(const std::vector<std::string>& planTexts, const std::string& closing) {
  // The limit keeps room for the closing. It counts the whole text, not the current piece: with a
  // 100-byte closing the limit is 3900, and once the text passes it, every later plan but the last
  // gets a marker.
  const long long limit = kMessageLimit - static_cast<long long>(closing.size());
  std::string text;
  for (std::size_t i = 0; i < planTexts.size(); ++i) {
    text += planTexts[i] + kPlanSeparator;
    if (i + 1 == planTexts.size()) {
      text += closing;
    } else if (static_cast<long long>(text.size()) > limit) {
      text += kSplitMarker;
    }
  }
  return text;
}

std::string issueLine(const DrawRecord& draw) {
  return "第【"_gbk + draw.issuePrefix + "-" + draw.issue + "】期 开奖号码【"_gbk + draw.numbers + "】\r\n"_gbk;
}

std::string composeMessage(const PlanManager& plans, const std::vector<std::string>& chosen,
                           const std::string& closing) {
  std::vector<std::string> planTexts;
  planTexts.reserve(chosen.size());
  for (const std::string& formula : chosen) planTexts.push_back(plans.renderPlanText(formula));
  return joinMessagePieces(planTexts, closing);
}

}  // namespace k3
