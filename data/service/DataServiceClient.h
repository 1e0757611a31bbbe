#pragma once
// The program's one client of the data service: the start-up init call and the draw calls.
// It keeps the text of its last failure for the caller to show.
#include <functional>
#include <string>
#include <vector>

#include "data/DrawTable.h"
#include "data/json/ReplyDocument.h"
#include "data/service/DataServiceTransport.h"
#include "data/service/InitConfig.h"
#include "data/service/ServiceTimeReader.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"

namespace k3 {

class DataServiceClient {
 public:
  static constexpr int kInitAttempts = 10;

  DataServiceClient(HttpClient& http, Clock& clock);
  // The transport keeps the address of the client's own HTTP reader.
  DataServiceClient(const DataServiceClient&) = delete;
  DataServiceClient& operator=(const DataServiceClient&) = delete;

  void setLastError(std::string text) { lastErrorText_ = std::move(text); }
  const std::string& lastError() const { return lastErrorText_; }

  // The init call against `address`, up to kInitAttempts times; `letPendingEventsRun` runs
  // after each failed attempt so the window stays responsive.  On success the configuration
  // is read and the data calls go to its draw address (its addresses kept on https when
  // `address` is https); on failure nothing changes but lastError.
  bool init(const std::string& address, int appId, const std::function<void()>& letPendingEventsRun = {});
  void getInitConfig(InitConfig& config) const { config = config_; }
  void readInitConfig(const ReplyDocument& reply, InitConfig& config) const;

  // The items of the newest-draw text; false when the call fails or gives none.
  bool newestDrawItems(std::vector<std::string>& items);
  // The `count` recent draws, newest first.  False, with lastError set and the table
  // unchanged, when the call fails or its draws text is missing or malformed.
  bool recentDraws(int count, DrawTable& table);
  // The body of the newest-issue address; "" with lastError set when there is none.
  std::string newestIssue();

  // Called with the service's time (Unix seconds) from the Date header of every reply that
  // carries one, as the reply arrives.
  void setServiceTimeListener(ServiceTimeReader::Listener listener) { http_.setListener(std::move(listener)); }

 private:
  ServiceTimeReader http_;
  Clock* clock_;
  std::string lastErrorText_;
  DataServiceTransport dataTransport_;
  ReplyDocument initReply_;
  ReplyDocument dataReply_;
  std::string newIssueUrl_;
  InitConfig config_;
};

}  // namespace k3
