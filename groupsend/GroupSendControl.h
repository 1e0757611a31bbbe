#pragma once
// What the main window asks of the group-send window.
namespace k3 {

class GroupSendControl {
 public:
  virtual ~GroupSendControl() = default;
  // Shows the window, creating it when it does not exist.
  virtual void open() = 0;
  // Sends the chosen plans again when the window exists and sending is on.
  virtual void groupSendNow() = 0;
};

}  // namespace k3
