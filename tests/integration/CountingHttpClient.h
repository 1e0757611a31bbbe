#pragma once
// The real HTTP client with a count of the exchanges asked of it, so that a test can tell
// whether a call did any network work at all.
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace k3::test {

class CountingHttpClient : public HttpClient {
 public:
  explicit CountingHttpClient(HttpClient& real) : real_(real) {}

  HttpReply post(const std::string& url, const HttpHeaders& headers, const std::string& body) override {
    ++posts;
    postUrls.push_back(url);
    return real_.post(url, headers, body);
  }
  HttpReply get(const std::string& url) override {
    ++gets;
    getUrls.push_back(url);
    return real_.get(url);
  }
  HttpReply head(const std::string& url) override {
    ++heads;
    return real_.head(url);
  }

  int exchanges() const { return posts + gets + heads; }
  void reset() {
    posts = gets = heads = 0;
    postUrls.clear();
    getUrls.clear();
  }

  int posts = 0;
  int gets = 0;
  int heads = 0;
  std::vector<std::string> postUrls;
  std::vector<std::string> getUrls;

 private:
  HttpClient& real_;
};

}  // namespace k3::test
