/*
 * Turns a planner configuration into one PlannerRecord per "|+|" block, holding its name, its "#"
 * comment lines and its bracketed formula groups. Each group's item text is split on spaces, and
 * every item is expanded before it is appended to two WrappingJoiners: one for plan types and one
 * for display names. The group then copies the joiners' text out. The joiners are members reused
 * by every group, so expandItems must reconfigure them first.
 */
#include "plan/PlannerConfigParser.h"

#include <cstdint>

#include "text/GbkLiteral.h"
#include "text/GbkString.h"
#include "platform/MessageBoxes.h"

namespace k3 {
namespace {

constexpr int kItemsPerLine = 5;

// "2*3" gives "6"; the parts between the stars multiply, a part that is not a number as 0.
std::string productText(const std::string& expression) {
  std::uint32_t product = 1;  // 32-bit arithmetic, wrapping as the seeds do
  for (const std::string& part : gbkSplit(expression, "*")) product *= static_cast<std::uint32_t>(toInt(part));
  if (!expression.empty() && expression.back() == '*') product = 0;  // the empty last part
  // The product is printed as a signed number, so a wrapped product above 2147483647 shows as
  // negative.
  return std::to_string(static_cast<std::int32_t>(product));
}

}  // namespace

// group_ takes the bracket text as the header, then skips the rest of that line and takes
// everything up to the next "[" or "#" as the items; product_ joins single digits by stars.
PlannerConfigParser::PlannerConfigParser(MessageBoxes& messages)
    : messages_(messages),
      name_("<(.+)>"),
      comment_("#(.*)"),
      group_("\\[(.+)\\].*\\n([^\\[#]*)"),
      product_("(\\d\\*)+\\d?"),
      range_("(\\d+)~(\\d+)"),
      variants_("[\\(（](\\d)[\\)）]"_gbk) {}

int PlannerConfigParser::parse(const std::string& configuration, std::vector<PlannerRecord>& planners) {
  const std::vector<std::string> blocks = gbkSplit(configuration, "|+|");
  // Every block gets a record, named or not, so the records stay in block order.
  planners.assign(blocks.size(), PlannerRecord{});
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    parseName(blocks[i], planners[i]);
    parseComments(blocks[i], planners[i]);
    parseGroups(blocks[i], planners[i]);
  }
  return static_cast<int>(blocks.size());
}

void PlannerConfigParser::parseName(const std::string& block, PlannerRecord& record) {
  if (auto match = name_.search(block)) {
    record.name = match->groups[1];
  } else {
    // The record keeps an empty name, and the rest of the block is still parsed.
    messages_.inform("表达式格式错误！错误内容："_gbk + block);
  }
}

void PlannerConfigParser::parseComments(const std::string& block, PlannerRecord& record) {
  for (const PatternMatch& match : comment_.searchAll(block)) record.comments += match.groups[1] + "\r\n";
}

void PlannerConfigParser::parseGroups(const std::string& block, PlannerRecord& record) {
  for (const PatternMatch& match : group_.searchAll(block)) {
    FormulaGroup group;
    group.header = match.groups[1];
    expandItems(match.groups[2], group);
    record.groups.push_back(std::move(group));
  }
  record.groupCount = static_cast<int>(record.groups.size());
}

void PlannerConfigParser::expandItems(const std::string& lines, FormulaGroup& group) {
  // Reconfiguring resets both joiners, so each group starts from empty text.
  planTypes_.configure(kItemsPerLine);
  displayNames_.configure(kItemsPerLine);
  for (const std::string& item : gbkSplit(gbkReplaceAll(lines, "\r\n", " "), " ")) {
    std::string expression = item;
    std::string name = item;
    // A product rewrites only the name and skips the range step: "2*3" keeps plan type "2*3" and
    // gets the name "6", while "3~5" becomes "3" in both.
    if (!expandProduct(expression, name)) expandRange(expression, name);
    if (!expandVariants(expression, name)) {
      displayNames_.append(name);
      planTypes_.append(expression);
    }
  }
  group.planTypes = planTypes_.text();
  group.displayNames = displayNames_.text();
}

bool PlannerConfigParser::expandProduct(const std::string& expression, std::string& name) {
  const auto match = product_.search(expression);
  if (!match) {
    name = expression;
    return false;
  }
  name = gbkReplaceAll(expression, match->text(), productText(match->text()));
  return true;
}

void PlannerConfigParser::expandRange(std::string& expression, std::string& name) {
  const auto match = range_.search(expression);
  if (!match) return;
  expression = gbkReplaceAll(expression, match->text(), match->groups[1]);
  name = gbkReplaceAll(name, match->text(), match->groups[1]);
}

bool PlannerConfigParser::expandVariants(std::string& expression, std::string& name) {
  const auto match = variants_.search(expression);
  if (!match) return false;
  expression = gbkReplaceAll(expression, match->text(), "");
  name = gbkReplaceAll(name, match->text(), "");
  // The count is a single digit: "X(3)" appends the names X(1) to X(3), each with plan type X, and
  // "(0)" appends nothing yet still returns true.
  const int count = toInt(match->groups[1]);
  for (int i = 1; i <= count; ++i) {
    displayNames_.append(name + "(" + std::to_string(i) + ")");
    planTypes_.append(expression);
  }
  return true;
}

}  // namespace k3
