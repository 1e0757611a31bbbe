#pragma once
// A JSON array document: the parameter list of a data-service request.
#include <string_view>

#include "data/json/JsonDocument.h"

namespace k3 {

// Elements are appended from text by the same setting rule as members.
class JsonArray : public JsonDocument {
 public:
  JsonArray();
  // False, and nothing appended, when the value is not an array or the kind cannot be set.
  bool append(std::string_view text, JsonKind kind = JsonKind::kString);

 private:
  // Arrays have elements, not members.
  using JsonDocument::getMemberText;
  using JsonDocument::setMember;
  using JsonDocument::setMemberValue;
};

}  // namespace k3
