// The network worker's thread: the work runs off the window's thread in the order given, each
// result comes back as a message, and the worker goes at once even while a piece hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/WorkerThread.h"

namespace k3 {
namespace {

using namespace std::chrono_literals;

// The window's message queue: tasks posted from any thread, run when the test says.
class PostedTasks {
 public:
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    arrived_.notify_all();
  }
  // Waits until `count` tasks have been posted since the start, or two seconds went by.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, 2s, [&] { return posted() >= count; });
  }
  void runAll() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
      ran_ += tasks.size();
    }
    for (auto& task : tasks) task();
  }
  std::function<void(std::function<void()>)> poster() {
    return [this](std::function<void()> task) { post(std::move(task)); };
  }

 private:
  std::size_t posted() const { return ran_ + tasks_.size(); }
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
  std::size_t ran_ = 0;
};

TEST(WorkerThread, RunsTheWorkOffTheCallersThreadInOrderAndAnswersAsMessages) {
  PostedTasks window;
  WorkerThread worker(window.poster());
  const std::thread::id windowThread = std::this_thread::get_id();
  std::vector<std::string> order;  // written by the work, one piece at a time
  std::vector<std::string> done;   // written on the window's thread
  for (const char* name : {"handshake+newestissue", "handshake+newestdraw", "handshake+select_draw"}) {
    worker.run(
        [&order, name, windowThread] {
          EXPECT_NE(std::this_thread::get_id(), windowThread);
          std::this_thread::sleep_for(5ms);  // a slow first piece must still come first
          order.push_back(name);
        },
        [&done, name, windowThread] {
          EXPECT_EQ(std::this_thread::get_id(), windowThread);
          done.push_back(name);
        });
  }
  EXPECT_EQ(worker.outstanding(), 3);
  ASSERT_TRUE(window.waitFor(3));
  EXPECT_TRUE(done.empty()) << "results wait for the window's message loop";
  window.runAll();
  const std::vector<std::string> expected{"handshake+newestissue", "handshake+newestdraw", "handshake+select_draw"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(done, expected);
  EXPECT_EQ(worker.outstanding(), 0);
}

TEST(WorkerThread, GoesAtOnceWhileAPieceHangsAndNothingComesBackAfterwards) {
  PostedTasks window;
  std::promise<void> networkAnswers;
  std::shared_future<void> answered = networkAnswers.get_future().share();
  std::promise<void> started;
  int abandoned = 0;
  bool doneRan = false;
  bool laterWorkRan = false;
  {
    WorkerThread worker(window.poster(), [&abandoned] { ++abandoned; });
    worker.run(
        [answered, &started] {
          started.set_value();
          answered.wait();  // a stalled server
        },
        [&doneRan] { doneRan = true; });
    worker.run([&laterWorkRan] { laterWorkRan = true; }, [] {});
    started.get_future().wait();
  }  // the worker goes with its piece still hanging
  EXPECT_EQ(abandoned, 1) << "the exchange under way is broken off";
  networkAnswers.set_value();
  std::this_thread::sleep_for(50ms);
  window.runAll();
  EXPECT_FALSE(doneRan) << "a result that comes after the end reaches nothing";
  EXPECT_FALSE(laterWorkRan) << "work still waiting is dropped";
}

TEST(WorkerThread, AResultPostedBeforeTheEndIsNotRunAfterIt) {
  PostedTasks window;
  bool doneRan = false;
  {
    WorkerThread worker(window.poster());
    worker.run([] {}, [&doneRan] { doneRan = true; });
    ASSERT_TRUE(window.waitFor(1));
  }
  window.runAll();
  EXPECT_FALSE(doneRan);
}

TEST(WorkerThread, EndsWithinItsShortWaitWhileAPieceHangs) {
  PostedTasks window;
  std::promise<void> networkAnswers;
  std::shared_future<void> answered = networkAnswers.get_future().share();
  std::promise<void> started;
  auto worker = std::make_unique<WorkerThread>(window.poster());
  worker->run(
      [answered, &started] {
        started.set_value();
        answered.wait();
      },
      [] {});
  started.get_future().wait();
  const auto before = std::chrono::steady_clock::now();
  worker.reset();
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, 1s);
  networkAnswers.set_value();
}

}  // namespace
}  // namespace k3
