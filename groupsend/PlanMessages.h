#pragma once
// The texts made from the chosen formulas' plans: the plan box, and the group-send message
// cut into pieces that a chat window accepts.
#include <string>
#include <vector>

#include "data/DrawRecord.h"

namespace k3 {

class PlanManager;

inline constexpr char kPlanSeparator[] = "\r\n\r\n";
inline constexpr char kSplitMarker[] = "|*|";
inline constexpr int kMessageLimit = 4000;

// Each chosen formula's plan text followed by an empty line, in the order chosen.
std::string planBoxText(const PlanManager& plans, const std::vector<std::string>& chosen);

// The plan texts joined by the plan separator, the closing after the last one, and a split
// marker after every plan but the last once the text has grown past the limit less the
// closing.  No plans: an empty message, without the closing.
std::string joinMessagePieces(const std::vector<std::string>& planTexts, const std::string& closing);

// The line that names the draw before the closing words, with its line break.
std::string issueLine(const DrawRecord& draw);

std::string composeMessage(const PlanManager& plans, const std::vector<std::string>& chosen,
                           const std::string& closing);

}  // namespace k3
