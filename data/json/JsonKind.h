#pragma once
// The kind of a JSON value as the data-service documents report it; the codes are fixed.
namespace k3 {

enum class JsonKind : int {
  kNone = -1,  // missing member, no value, or an invalid one
  kNull = 0,
  kBoolean = 1,
  kString = 2,
  kInt32 = 3,
  kDouble = 4,
  kInt64 = 5,
  kObject = 6,
  kArray = 7,
  kUInt32 = 8,
  kUInt64 = 9,
};

}  // namespace k3
