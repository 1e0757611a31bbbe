#pragma once
// The network worker on the test's one thread: each piece of work runs when the test says
// the network answers (at once, by default) and its `done` is posted to the fake toolkit's
// loop, as the real worker posts it to the window's thread.
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "platform/BackgroundWork.h"
#include "platform/UiToolkit.h"

namespace k3::test {

class FakeNetworkWorker : public BackgroundWork {
 public:
  explicit FakeNetworkWorker(UiToolkit& ui) : ui_(&ui) {}
  ~FakeNetworkWorker() override { *alive_ = false; }
  FakeNetworkWorker(const FakeNetworkWorker&) = delete;
  FakeNetworkWorker& operator=(const FakeNetworkWorker&) = delete;

  void run(std::function<void()> work, std::function<void()> done) override {
    ++*outstanding_;
    ++given;
    waiting_.emplace_back(std::move(work), [alive = alive_, outstanding = outstanding_, done = std::move(done)] {
      if (!*alive) return;
      --*outstanding;
      done();
    });
    if (!*holding_) answerAll();
  }
  int outstanding() const override { return *outstanding_; }

  // From now on the work waits for answerNext or answerAll: a network that hangs.
  void hold() { *holding_ = true; }
  // The network answers again, first what waits.
  void release() {
    *holding_ = false;
    answerAll();
  }
  // The first waiting piece runs and posts its done; false when none waits.
  bool answerNext() {
    if (waiting_.empty()) return false;
    auto [work, done] = std::move(waiting_.front());
    waiting_.pop_front();
    work();
    ui_->postToUiThread(std::move(done));
    return true;
  }
  void answerAll() {
    while (answerNext()) {
    }
  }
  int waiting() const { return static_cast<int>(waiting_.size()); }
  int given = 0;  // pieces of work ever given

 private:
  UiToolkit* ui_;
  std::deque<std::pair<std::function<void()>, std::function<void()>>> waiting_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<int> outstanding_ = std::make_shared<int>(0);
  std::shared_ptr<bool> holding_ = std::make_shared<bool>(false);
};

}  // namespace k3::test
