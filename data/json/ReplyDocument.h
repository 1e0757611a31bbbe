#pragma once
// A reply of the data service: {"errcode": ..., "msg": ..., "data": ...}.
#include <string>

#include "data/json/JsonDocument.h"

namespace k3 {

class ReplyDocument : public JsonDocument {
 public:
  std::string message() const { return getMemberText("msg"); }
  // A number 0 and a string "0" both read as "0".
  std::string errorCode() const { return getMemberText("errcode"); }
};

}  // namespace k3
