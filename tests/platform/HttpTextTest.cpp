// The text rules of HTTP that the clients, the draw service's parser and the tests' server
// share.
#include <gtest/gtest.h>

#include <optional>

#include "platform/HttpText.h"

namespace k3 {
namespace {

TEST(HttpText, ComparesNamesWithoutAsciiCase) {
  const struct {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"Content-Length", "content-length", true},
      {"TRANSFER-ENCODING", "Transfer-Encoding", true},
      {"", "", true},
      {"Host", "Hos", false},
      {"Host", "Hast", false},
      {"a[", "A{", false},              // '[' and '{' differ by 32 but are not letters
      {"\xC4\xE3", "\xE4\xE3", false},  // GBK bytes are never folded
  };
  for (const auto& c : cases) EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(HttpText, TokensAndFieldValues) {
  for (const std::string_view token : {"Content-Length", "X-Custom_1", "!#$%&'*+-.^_`|~", "GET", "0"}) {
    EXPECT_TRUE(isHttpToken(token)) << token;
  }
  for (const std::string_view notToken : {"", "Bad Name", "Name:", "A\r\nB", "tab\t", "\xC4\xE3", "(x)", "a/b"}) {
    EXPECT_FALSE(isHttpToken(notToken)) << notToken;
  }
  EXPECT_TRUE(isHttpFieldValue("text/html; charset=gbk"));
  EXPECT_TRUE(isHttpFieldValue(""));
  EXPECT_FALSE(isHttpFieldValue("a\r\nInjected: yes"));
  EXPECT_FALSE(isHttpFieldValue("a\nb"));
  EXPECT_FALSE(isHttpFieldValue(std::string_view("a\0b", 3)));
  EXPECT_EQ(trimmedHttpBlanks(" \t value with inner space\t "), "value with inner space");
  EXPECT_EQ(trimmedHttpBlanks(" \t "), "");
}

TEST(HttpText, TokenLists) {
  const struct {
    std::string_view list, token;
    bool has;
  } cases[] = {
      {"close", "close", true},    {"Keep-Alive, Close", "close", true}, {" keep-alive ,\tUpgrade", "upgrade", true},
      {"", "close", false},        {"closed", "close", false},           {"keep-alive, close-ish", "close", false},
      {",,close,", "close", true},
  };
  for (const auto& c : cases) EXPECT_EQ(listHasToken(c.list, c.token), c.has) << c.list;

  EXPECT_EQ(lastListElement("gzip, chunked"), "chunked");
  EXPECT_EQ(lastListElement(" Chunked "), "Chunked");
  EXPECT_EQ(lastListElement("chunked, gzip"), "gzip");
  EXPECT_EQ(lastListElement("chunked,"), "");
  EXPECT_EQ(lastListElement(""), "");
}

// What every caller took before they shared this: the clients and the updater 1 to 18 digits,
// the draw service 1 to 15.
TEST(HttpText, ContentLengthValues) {
  const struct {
    const char* text;
    std::optional<std::int64_t> length;
  } cases[] = {
      {"1000", 1000},
      {" \t0\t ", 0},
      {"000123", 123},
      {"999999999999999999", 999999999999999999},  // 18 digits
      {"1000000000000000000", std::nullopt},       // 19: more than any body or file
      {"99999999999999999999999", std::nullopt},   // would overflow
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {"12 34", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1,2", std::nullopt},
      {"\xEF\xBC\x91", std::nullopt},  // a full-width digit
  };
  for (const auto& c : cases) EXPECT_EQ(parseContentLength(c.text), c.length) << '"' << c.text << '"';

  EXPECT_EQ(parseContentLength("999999999999999", 15), 999999999999999);
  EXPECT_EQ(parseContentLength("1000000000000000", 15), std::nullopt);
  EXPECT_EQ(parseContentLength("0000000000000000", 15), std::nullopt);     // the digits count, not the value
  EXPECT_EQ(parseContentLength("1000000000000000000", 40), std::nullopt);  // never past 18
}

TEST(HttpText, DeadlineCountsDownFromItsStart) {
  const auto now = HttpDeadline::Clock::now();
  const HttpDeadline fresh(60000);
  EXPECT_GT(fresh.remainingMs(), 50000);
  EXPECT_LE(fresh.remainingMs(), 60000);
  EXPECT_GE(fresh.end(), now + std::chrono::milliseconds(60000));

  const HttpDeadline started(60000, now - std::chrono::seconds(30));
  EXPECT_LE(started.remainingMs(), 30000);
  EXPECT_GT(started.remainingMs(), 20000);

  EXPECT_EQ(HttpDeadline(5000, now - std::chrono::seconds(10)).remainingMs(), 0);
  // A time-out of 0 or less still gives one millisecond, never a deadline already gone.
  const HttpDeadline zero(0, now + std::chrono::hours(1));
  EXPECT_EQ(zero.end(), now + std::chrono::hours(1) + std::chrono::milliseconds(1));
  EXPECT_EQ(HttpDeadline(-5, now + std::chrono::hours(1)).end(), zero.end());
}

}  // namespace
}  // namespace k3
