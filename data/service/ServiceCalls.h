#pragma once
// The data service's calls as the window's thread makes them: each runs with the one client
// on the network worker, in the order asked (a call's handshake and request never interleave
// with another's), and its result comes back to the window's thread as a message.  Only the
// worker touches the client; the window's side gets copies of what it learnt, the service's
// clock from the replies' Date headers included, handed over just before the result.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "data/service/DataServiceClient.h"
#include "platform/BackgroundWork.h"

namespace k3 {

class ServiceCalls {
 public:
  using ServiceTimeListener = std::function<void(std::int64_t unixSeconds)>;

  // `onServiceTime` runs on the window's thread with the newest service time a call's
  // replies stated, before that call's result.
  ServiceCalls(BackgroundWork& worker, std::shared_ptr<DataServiceClient> client,
               ServiceTimeListener onServiceTime = {})
      : worker_(&worker), client_(std::move(client)), onServiceTime_(std::move(onServiceTime)) {
    // Set before any work is given, touched only by the worker afterwards.
    client_->setServiceTimeListener([seen = seenTime_](std::int64_t time) { *seen = time; });
  }

  // `work(client)` on the worker, then `done(result)` on the window's thread.
  template <typename Result, typename Work, typename Done>
  void call(Work work, Done done) {
    struct Outcome {
      Result result{};
      std::optional<std::int64_t> serviceTime;
    };
    auto outcome = std::make_shared<Outcome>();
    worker_->run(
        [client = client_, seen = seenTime_, outcome, work = std::move(work)] {
          seen->reset();
          outcome->result = work(*client);
          outcome->serviceTime = *seen;
        },
        [outcome, listener = &onServiceTime_, done = std::move(done)] {
          if (outcome->serviceTime && *listener) (*listener)(*outcome->serviceTime);
          done(outcome->result);
        });
  }
  // Calls asked whose result has not come back yet.
  int outstanding() const { return worker_->outstanding(); }

 private:
  BackgroundWork* worker_;
  std::shared_ptr<DataServiceClient> client_;
  ServiceTimeListener onServiceTime_;
  std::shared_ptr<std::optional<std::int64_t>> seenTime_ = std::make_shared<std::optional<std::int64_t>>();
};

}  // namespace k3
