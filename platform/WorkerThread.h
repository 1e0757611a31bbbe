#pragma once
// The one thread of the network work: it takes the pieces in order and posts each `done` to
// the window's thread.  Going away it drops what waits and gives the piece under way a short
// while; a piece that still hangs (a stalled server) is left to the ending process, with what
// it holds kept alive, so the program ends at once whatever the network does.
#include <functional>
#include <memory>

#include "platform/BackgroundWork.h"

namespace k3 {

class WorkerThread : public BackgroundWork {
 public:
  // `postToWindowThread` hands a task to the window's message loop, from any thread.
  // `abandonExchange` (may be empty) breaks off the exchange under way, from any thread.
  explicit WorkerThread(std::function<void(std::function<void()>)> postToWindowThread,
                        std::function<void()> abandonExchange = {});
  ~WorkerThread() override;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  void run(std::function<void()> work, std::function<void()> done) override;
  int outstanding() const override { return *outstanding_; }

  // How long the destructor waits for the piece under way.
  static constexpr int kStopWaitMs = 300;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  // Window-thread state: cleared when this goes, so a `done` already posted does nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<int> outstanding_ = std::make_shared<int>(0);
  std::function<void()> abandonExchange_;
};

}  // namespace k3
