/*
 * Appends elements to an array document by the same text-conversion rule that members use.
 */
#include "data/json/JsonArray.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace k3 {

JsonArray::JsonArray() : JsonDocument(JsonKind::kArray) {}

bool JsonArray::append(std::string_view text, JsonKind kind) {
  nlohmann::ordered_json* array = value();
  // A new array holds no value until clear or parse, so append fails until then.
  if (!array || !array->is_array()) return false;
  nlohmann::ordered_json element;
  if (!valueFromText(text, kind, element)) return false;
  array->push_back(std::move(element));
  return true;
}

}  // namespace k3
