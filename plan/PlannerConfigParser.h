#pragma once
// The planner-configuration language: blocks separated by "|+|", each with a planner name
// in angle brackets, "#" comment lines and formula groups headed by "[plan length]".
#include <string>
#include <vector>

#include "text/Pattern.h"
#include "plan/WrappingJoiner.h"

namespace k3 {

class MessageBoxes;

struct FormulaGroup {
  std::string header;        // the text between the brackets, the plan length
  std::string planTypes;     // formula names as written, after expansion, joined five a line
  std::string displayNames;  // the matching display names, joined the same way
};

struct PlannerRecord {
  std::string name;
  std::string comments;  // each comment followed by CR LF
  std::vector<FormulaGroup> groups;
  int groupCount = 0;
};

class PlannerConfigParser {
 public:
  explicit PlannerConfigParser(MessageBoxes& messages);

  // One record per block, in block order; returns the number of blocks.
  int parse(const std::string& configuration, std::vector<PlannerRecord>& planners);

 private:
  void parseName(const std::string& block, PlannerRecord& record);
  void parseComments(const std::string& block, PlannerRecord& record);
  void parseGroups(const std::string& block, PlannerRecord& record);
  void expandItems(const std::string& lines, FormulaGroup& group);
  bool expandProduct(const std::string& expression, std::string& name);
  void expandRange(std::string& expression, std::string& name);
  bool expandVariants(std::string& expression, std::string& name);

  MessageBoxes& messages_;
  WrappingJoiner planTypes_;
  WrappingJoiner displayNames_;
  Pattern name_;
  Pattern comment_;
  Pattern group_;
  Pattern product_;
  Pattern range_;
  Pattern variants_;
};

}  // namespace k3
