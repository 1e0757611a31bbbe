#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "service/protocol/ReplyJson.h"

namespace k3::drawd {
namespace {

// What the replies were written with before: the library's compact dump of a string.
std::string libraryDump(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string written(const std::string& text) {
  std::string out = "head:";
  appendJsonString(out, text);
  return out.substr(5);
}

TEST(ReplyJson, StringsAreWrittenAsTheLibraryWroteThem) {
  const std::string cases[] = {
      "",
      "20261211|+|082|+|2026-12-11 22:10:00|+|1,1,1|+|3",
      "quote \" backslash \\ slash / tab \t",
      std::string("\x00\x01\x08\x0c\x0a\x0d\x09\x1b\x1f\x7f", 10),
      "未知的调用：开奖 \xe2\x80\xa8 \xf0\x9f\x8e\xb2",
      "cut inside a character: \xe5\xbc",  // invalid UTF-8: replaced
      "\xc0\xaf overlong, \xed\xa0\x80 surrogate, \xf4\x90\x80\x80 too large, \xff",
      "\xe5\xbc\r\n\xe5",
  };
  for (const std::string& text : cases) EXPECT_EQ(written(text), libraryDump(text)) << text;

  // And any bytes at all, most of them not UTF-8.
  std::mt19937 random(6);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 24, ' ');
    for (char& c : text)
      c = static_cast<char>(round % 2 ? random() % 256 : "a\"\\\n\x01\xe5\xbc\x80\xf0\x9f"[random() % 11]);
    ASSERT_EQ(written(text), libraryDump(text)) << round;
  }
}

}  // namespace
}  // namespace k3::drawd
