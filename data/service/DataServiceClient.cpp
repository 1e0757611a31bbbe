/*
 * Drives the data service: init runs a retried call on a throwaway transport, then reads the
 * reply's configuration and points dataTransport_ at its draw address. The draw calls then go
 * through that transport, while newestIssue is a plain GET on the configured issue address. A
 * failure leaves a message plus the reply's error code in lastErrorText_.
 */
#include "data/service/DataServiceClient.h"

#include "data/DrawFormats.h"
#include "data/service/SecureInitAddresses.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

constexpr int kHttpOk = 200;

// Joins the prefix, the reply's message, then its error code, so locally detected and service
// failures read alike.
std::string failureText(const std::string& prefix, const ReplyDocument& reply) {
  return prefix + reply.message() + " 错误代码："_gbk + reply.errorCode();
}

}  // namespace

DataServiceClient::DataServiceClient(HttpClient& http, Clock& clock)
    : http_(http), clock_(&clock), dataTransport_(http_, clock) {}

bool DataServiceClient::init(const std::string& address, int appId, const std::function<void()>& letPendingEventsRun) {
  // Uses a separate transport, so a failed init leaves dataTransport_ configured as before.
  DataServiceTransport transport(http_, *clock_);
  transport.configure(address, appId);
  bool done = false;
  for (int attempt = 1; attempt <= kInitAttempts && !done; ++attempt) {
    done = transport.call(initReply_, "init");
    // This also runs after the last failed attempt.
    if (!done && letPendingEventsRun) letPendingEventsRun();
  }
  if (!done) {
    lastErrorText_ = failureText("初始化连接服务器失败！："_gbk, initReply_);
    return false;
  }
  // After a successful call, initReply_ holds the deciphered data object, so its members are the
  // configuration keys.
  readInitConfig(initReply_, config_);
  if (isHttpsAddress(address)) keepOnHttps(config_);
  newIssueUrl_ = config_.newIssueUrl;
  dataTransport_.configure(config_.drawUrl, appId);
  return true;
}

void DataServiceClient::readInitConfig(const ReplyDocument& reply, InitConfig& config) const {
  config.drawUrl = reply.getMemberText("drawurl");
  config.newIssueUrl = reply.getMemberText("newphase");
  config.advertUrl = reply.getMemberText("advert1");
  config.advertUrl2 = reply.getMemberText("advert2");
  config.latestVersion = reply.getMemberText("version");
  config.updateUrl = reply.getMemberText("proupurl");
  config.seoText = reply.getMemberText("seo");
}

bool DataServiceClient::newestDrawItems(std::vector<std::string>& items) {
  if (!dataTransport_.call(dataReply_, "newestdraw")) return false;
  items = splitNewestDrawItems(dataReply_.getMemberText("data"));
  return !items.empty();
}

bool DataServiceClient::recentDraws(int count, DrawTable& table) {
  static const std::string& kPrefix = "获取最新开奖数据失败!"_gbk;
  std::string replyText;
  int rand = 0;
  // Uses callRaw rather than call because the draws are read from the whole converted reply text,
  // not from a deciphered data member.
  if (!dataTransport_.callRaw(replyText, "select_draw", {std::to_string(count)}, rand, dataReply_)) {
    lastErrorText_ = failureText(kPrefix, dataReply_);
    return false;
  }
  // A reply without draws, or with draws whose fields would land in the wrong columns, is
  // as useless to the caller as no reply; it must not pass for an empty success.
  if (!buildDrawTable(extractRecentDrawsText(replyText), table)) {
    // Writes the local error into dataReply_ so that failureText reads code 9999 and the bad-reply
    // message.
    DataServiceTransport::setLocalError(dataReply_, kLocalErrorCode, badReplyMessage());
    lastErrorText_ = failureText(kPrefix, dataReply_);
    return false;
  }
  return true;
}

std::string DataServiceClient::newestIssue() {
  std::string issue;
  if (!newIssueUrl_.empty()) {
    HttpReply reply = http_.get(newIssueUrl_);
    // An error page is not an issue number.
    if (reply.exchanged && reply.status == kHttpOk) issue = std::move(reply.body);
  }
  if (issue.empty()) lastErrorText_ = "最新期号获取失败!"_gbk;
  return issue;
}

}  // namespace k3
