#pragma once
// Keeps the main window current between draws: every third tick of its 100 ms timer it shows
// the time left to the next draw, and once that has run out it shows that the draw is under
// way and polls until a new draw arrives, which it then puts everywhere it belongs.
namespace k3 {

struct MainWindowParts;
class MainWindowController;

class DrawCountdown {
 public:
  DrawCountdown(MainWindowParts& parts, MainWindowController& controller) : parts_(&parts), controller_(&controller) {}

  void tick();
  int tickCount() const { return tickCount_; }

 private:
  MainWindowParts* parts_;
  MainWindowController* controller_;
  int tickCount_ = 0;
};

}  // namespace k3
