#pragma once
// Text-in, text-out JSON values of the data service.  Texts are GBK on both sides; the value
// inside is kept as UTF-8, so GBK characters and "\u" escapes come back out as the same GBK.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "data/json/JsonKind.h"

namespace k3 {

// One JSON object value.  A new document holds no value until `clear` or `parse`.
class JsonDocument {
 public:
  JsonDocument();
  virtual ~JsonDocument();
  JsonDocument(const JsonDocument& other);
  JsonDocument& operator=(const JsonDocument& other);

  // The value becomes a new empty container: an object, an array for `JsonArray`.
  bool clear();
  // False, and no valid value held, for a text that is not JSON.
  bool parse(std::string_view text);
  // The serialized value; "" when there is no valid value.
  std::string toText() const;
  JsonKind kind() const;

  // Member operations; all fail, and read as missing, when the value is not an object.
  // `kind` chooses how the text is stored: null, boolean (true when not empty), string, or
  // one of the number kinds converted from the text; object and array store nothing.
  bool setMember(std::string_view key, std::string_view text, JsonKind kind = JsonKind::kString);
  // A copy of the other document's value; the other keeps its own.  False when it has none.
  bool setMemberValue(std::string_view key, const JsonDocument& other);
  // The member rendered as text: "" and kind none for a missing member, "true" or "" for a
  // boolean, decimal digits for integers, the serialized JSON for objects and arrays.
  std::string getMemberText(std::string_view key, JsonKind* kind = nullptr) const;

  // The rendering rule of every read above.
  static std::string valueText(const nlohmann::ordered_json& value, JsonKind* kind = nullptr);

 protected:
  explicit JsonDocument(JsonKind documentKind);

  // Converts the text by the setting rule; false for a kind that cannot be set from text.
  static bool valueFromText(std::string_view text, JsonKind kind, nlohmann::ordered_json& out);
  nlohmann::ordered_json* value() { return value_.get(); }

 private:
  JsonKind documentKind_;
  std::unique_ptr<nlohmann::ordered_json> value_;  // null: no valid value
};

}  // namespace k3
