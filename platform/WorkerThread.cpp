#include "platform/WorkerThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace k3 {

// Owned jointly by the object and its thread: a thread left hanging at the end keeps it.
struct WorkerThread::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<std::function<void()>, std::function<void()>>> pieces;
  bool stopping = false;
  bool finished = false;
  std::function<void(std::function<void()>)> post;

  void serve() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || !pieces.empty(); });
      if (stopping) break;
      auto [work, done] = std::move(pieces.front());
      pieces.pop_front();
      lock.unlock();
      work();
      lock.lock();
      // Posted under the lock: once the owner has said stop, nothing more reaches the window.
      if (!stopping) post(std::move(done));
    }
    finished = true;
    changed.notify_all();
  }
};

WorkerThread::WorkerThread(std::function<void(std::function<void()>)> postToWindowThread,
                           std::function<void()> abandonExchange)
    : shared_(std::make_shared<Shared>()), abandonExchange_(std::move(abandonExchange)) {
  shared_->post = std::move(postToWindowThread);
  std::thread([shared = shared_] { shared->serve(); }).detach();
}

WorkerThread::~WorkerThread() {
  *alive_ = false;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->pieces.clear();
  }
  shared_->changed.notify_all();
  if (abandonExchange_) abandonExchange_();
  // A short wait lets a piece near its end finish in order; a hanging one is not waited for.
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [this] { return shared_->finished; });
}

void WorkerThread::run(std::function<void()> work, std::function<void()> done) {
  ++*outstanding_;
  auto delivered = [alive = alive_, outstanding = outstanding_, done = std::move(done)] {
    if (!*alive) return;
    --*outstanding;
    done();
  };
  {
    std::lock_guard lock(shared_->mutex);
    shared_->pieces.emplace_back(std::move(work), std::move(delivered));
  }
  shared_->changed.notify_all();
}

}  // namespace k3
