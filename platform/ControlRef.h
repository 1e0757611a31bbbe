#pragma once
// Names one control of one window: the grids keep their buttons as these, and click
// handlers receive the control that was clicked as one.
#include <cstdint>

namespace k3 {

using WindowId = std::int32_t;
using ControlId = std::int32_t;

struct ControlRef {
  WindowId window = 0;
  ControlId control = 0;  // design controls count from 1 in design order; copies follow

  bool isNull() const { return window == 0 && control == 0; }
  friend bool operator==(const ControlRef&, const ControlRef&) = default;
};

}  // namespace k3
