#pragma once
// Work that must not hold up the window's thread (the calls of the data service): it runs
// elsewhere, one piece after the other in the order given, and what it leaves is picked up on
// the window's thread as a message.
#include <functional>

namespace k3 {

class BackgroundWork {
 public:
  virtual ~BackgroundWork() = default;
  // Runs `work` off the window's thread once the work given before it is done, then `done` on
  // the window's thread from its message loop.  `work` touches only what it owns or what is
  // safe from any thread; `done` is where its results meet the window's objects.  Work still
  // waiting or running when this object goes is abandoned, and its `done` never runs.
  virtual void run(std::function<void()> work, std::function<void()> done) = 0;
  // Pieces given and not yet done (their `done` has not run).
  virtual int outstanding() const = 0;
};

}  // namespace k3
