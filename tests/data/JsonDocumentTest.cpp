#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/GbkLiteral.h"
#include "data/json/JsonArray.h"
#include "data/json/JsonDocument.h"
#include "data/json/ReplyDocument.h"

namespace k3 {
namespace {

// Parses or records a failure naming the text; the document is returned either way so the test
// goes on.
JsonDocument parsed(const std::string& text) {
  JsonDocument document;
  EXPECT_TRUE(document.parse(text)) << text;
  return document;
}

TEST(JsonDocument, RendersEveryKindAsText) {
  const JsonDocument document =
      parsed(R"({"s":"计划","t":true,"f":false,"n":null,"i":-42,"z":0,"big":5000000000,"neg":-5000000000,)"
             R"("u32":4000000000,"u64":18446744073709551615,"d":1.5,"e":1e20,"o":{"a":[1,"x"]},"a":[]})"_gbk);
  struct Case {
    const char* key;
    std::string text;
    JsonKind kind;
  } cases[] = {
      {"s", "计划"_gbk, JsonKind::kString},
      {"t", "true", JsonKind::kBoolean},
      {"f", "", JsonKind::kBoolean},
      {"n", "", JsonKind::kNull},
      {"i", "-42", JsonKind::kInt32},
      {"z", "0", JsonKind::kInt32},
      {"big", "5000000000", JsonKind::kInt64},
      {"neg", "-5000000000", JsonKind::kInt64},
      {"u32", "4000000000", JsonKind::kUInt32},
      {"u64", "18446744073709551615", JsonKind::kUInt64},
      {"d", "1.5", JsonKind::kDouble},
      {"e", "1e+20", JsonKind::kDouble},
      {"o", R"({"a":[1,"x"]})", JsonKind::kObject},
      {"a", "[]", JsonKind::kArray},
      {"missing", "", JsonKind::kNone},
  };
  for (const auto& c : cases) {
    // Seeded with kObject so the check proves getMemberText wrote the kind, kNone included for a
    // missing key.
    JsonKind kind = JsonKind::kObject;
    EXPECT_EQ(document.getMemberText(c.key, &kind), c.text) << c.key;
    EXPECT_EQ(kind, c.kind) << c.key;
  }
  EXPECT_EQ(document.kind(), JsonKind::kObject);
}

TEST(JsonDocument, GbkTextSurvivesParseAndSerialization) {
  // 孿 has '\' as its second GBK byte; "\u5f00\u5956" is 开奖.
  const std::string text = R"({"msg":"孿生 快3","esc":"\u5f00\u5956","quote":"a\"b"})"_gbk;
  JsonDocument document = parsed(text);
  EXPECT_EQ(document.getMemberText("msg"), "孿生 快3"_gbk);
  EXPECT_EQ(document.getMemberText("esc"), "开奖"_gbk);
  EXPECT_EQ(document.getMemberText("quote"), "a\"b");
  EXPECT_EQ(document.toText(), R"({"msg":"孿生 快3","esc":"开奖","quote":"a\"b"})"_gbk);

  ASSERT_TRUE(document.setMember("键"_gbk, "值\\"_gbk));
  EXPECT_EQ(document.getMemberText("键"_gbk), "值\\"_gbk);
  // A value ending in a backslash must survive being written and parsed again.
  EXPECT_EQ(parsed(document.toText()).getMemberText("键"_gbk), "值\\"_gbk);
}

TEST(JsonDocument, CharactersGbkLacksAreWrittenAsEscapesNotQuestionMarks) {
  // Found by fuzzing: a byte that is not GBK and a literal '?' in two keys were both written
  // as '?', so the text held one key twice and read back as another document.
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"{\"?k\":\"\",\"\xffk\":\"\"}", R"({"?k":"","\ufffdk":""})"},
      {R"({"\ud83d\ude00":1,"?":2})", R"({"\ud83d\ude00":1,"?":2})"},
      {R"({"s":"\u00e9\u20a9\u5f00"})", R"({"s":"é\u20a9开"})"_gbk},
  };
  for (const auto& c : cases) {
    const JsonDocument document = parsed(c.text);
    EXPECT_EQ(document.toText(), c.written) << c.text;
    // Parsing the written text and writing it once more must give the same text, so the output is
    // stable.
    EXPECT_EQ(parsed(document.toText()).toText(), c.written) << c.text;
  }
  // A member read as program text still has '?' where GBK lacks the character.
  EXPECT_EQ(parsed(R"({"s":"\ud83d\ude00开"})"_gbk).getMemberText("s"), "?开"_gbk);
}

TEST(JsonDocument, TextThatIsNotJsonLeavesNoValue) {
  // Brackets nested 100000 deep are among the texts parse must refuse, along with a lone surrogate
  // escape and trailing text.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const std::string& text :
       std::vector<std::string>{"", "   ", "{", R"({"a":1,})", "{} x", "nan", R"({"a":"\ud800"})", deep}) {
    JsonDocument document = parsed("{\"old\":1}");
    EXPECT_FALSE(document.parse(text)) << text.substr(0, 20);
    // After the failed parse the old {"old":1} is gone: no text, no kind, no members, and
    // setMember is refused.
    EXPECT_EQ(document.toText(), "");
    EXPECT_EQ(document.kind(), JsonKind::kNone);
    EXPECT_EQ(document.getMemberText("old"), "");
    EXPECT_FALSE(document.setMember("a", "b"));
  }
  // Any JSON value parses; members then read as missing.
  JsonDocument number = parsed("42");
  EXPECT_EQ(number.kind(), JsonKind::kInt32);
  EXPECT_EQ(number.toText(), "42");
  EXPECT_EQ(number.getMemberText("a"), "");
}

TEST(JsonDocument, SetsMembersFromTextByKind) {
  struct Case {
    JsonKind kind;
    const char* text;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {JsonKind::kNull, "ignored", "null"},
      {JsonKind::kBoolean, "", "false"},
      {JsonKind::kBoolean, "0", "true"},
      {JsonKind::kString, "12", "\"12\""},
      {JsonKind::kInt32, " -12abc", "-12"},
      {JsonKind::kInt32, "99999999999", "2147483647"},
      {JsonKind::kInt32, "abc", "0"},
      {JsonKind::kDouble, "0.1", "0.10000000149011612"},  // single precision, kept as a double
      {JsonKind::kDouble, "-2.5e3x", "-2500.0"},
      {JsonKind::kDouble, "1e99", "3.4028234663852886e+38"},
      {JsonKind::kDouble, "nan", "0.0"},
      {JsonKind::kInt64, "-9000000000", "-9000000000"},
      {JsonKind::kInt64, "99999999999999999999", "9223372036854775807"},
      {JsonKind::kUInt32, "-1", "4294967295"},
      {JsonKind::kUInt64, "-1", "18446744073709551615"},
      {JsonKind::kUInt64, "7", "7"},
      {JsonKind::kObject, "{}", nullptr},
      {JsonKind::kArray, "[]", nullptr},
      {JsonKind::kNone, "x", nullptr},
      {static_cast<JsonKind>(42), "x", nullptr},
  };
  for (const auto& c : cases) {
    JsonDocument document;
    // clear gives an empty object, needed before setMember accepts anything.
    ASSERT_TRUE(document.clear());
    EXPECT_EQ(document.setMember("v", c.text, c.kind), c.stored != nullptr) << c.text;
    // Boolean text is true when non-empty, even "0"; doubles pass through single precision, so 0.1
    // becomes 0.10000000149011612 and 1e99 is clamped to the largest float; unsigned kinds wrap -1
    // to their maximum; objects, arrays and unknown kinds are refused and the document stays {}.
    EXPECT_EQ(document.toText(), c.stored ? std::string(R"({"v":)") + c.stored + "}" : "{}") << c.text;
  }
}

TEST(JsonDocument, MembersKeepTheirOrderAndAreReplacedInPlace) {
  JsonDocument request;
  EXPECT_FALSE(request.setMember("rand", "1"));  // no value before the first clear
  EXPECT_EQ(request.toText(), "");
  ASSERT_TRUE(request.clear());
  EXPECT_EQ(request.toText(), "{}");
  request.setMember("rand", "42");
  request.setMember("funname", "init");
  request.setMember("appid", "7");
  // Setting "rand" again replaces its value in its first position rather than appending a second
  // "rand".
  request.setMember("rand", "43");
  EXPECT_EQ(request.toText(), R"({"rand":"43","funname":"init","appid":"7"})");
  request.clear();
  EXPECT_EQ(request.toText(), "{}");
}

TEST(JsonDocument, MemberValueIsAnIndependentCopy) {
  JsonDocument request;
  JsonArray params;
  request.clear();
  params.clear();
  params.append("50");
  params.append("红"_gbk);
  ASSERT_TRUE(request.setMemberValue("param", params));
  params.clear();
  params.append("other");
  EXPECT_EQ(request.getMemberText("param"), R"(["50","红"])"_gbk);

  // The document is stored into itself as it stood before the call, so "self" holds only "param".
  ASSERT_TRUE(request.setMemberValue("self", request));
  EXPECT_EQ(request.getMemberText("self"), R"({"param":["50","红"]})"_gbk);

  JsonDocument empty;
  // A document with no value cannot be stored as a member.
  EXPECT_FALSE(request.setMemberValue("none", empty));
  EXPECT_EQ(request.getMemberText("none"), "");
}

TEST(JsonDocument, CopiesAreDeep) {
  JsonDocument original = parsed(R"({"a":"1"})");
  JsonDocument copy = original;
  copy.setMember("a", "2");
  EXPECT_EQ(original.getMemberText("a"), "1");
  original = copy;
  EXPECT_EQ(original.getMemberText("a"), "2");
  JsonArray array;
  array.clear();
  array.append("x");
  JsonArray arrayCopy = array;
  arrayCopy.clear();
  // Clearing the copy leaves the original array with its element.
  EXPECT_EQ(array.toText(), R"(["x"])");
}

TEST(JsonArray, AppendsElementsByKind) {
  JsonArray array;
  EXPECT_FALSE(array.append("x"));  // no value before the first clear
  ASSERT_TRUE(array.clear());
  EXPECT_EQ(array.kind(), JsonKind::kArray);
  EXPECT_EQ(array.toText(), "[]");
  EXPECT_TRUE(array.append(""));
  EXPECT_TRUE(array.append("5", JsonKind::kInt32));
  EXPECT_TRUE(array.append("x", JsonKind::kBoolean));
  // Arrays and objects cannot be built from text, so an append of kind kArray is refused.
  EXPECT_FALSE(array.append("[]", JsonKind::kArray));
  EXPECT_EQ(array.toText(), R"(["",5,true])");
  // A parsed object is not an array to append to.
  ASSERT_TRUE(array.parse("{}"));
  EXPECT_FALSE(array.append("x"));
}

TEST(ReplyDocument, ReadsCodeAndMessageWhateverTheirKind) {
  struct Case {
    std::string reply, errorCode, message;
  } cases[] = {
      {R"({"errcode":0,"msg":"成功","data":""})"_gbk, "0", "成功"_gbk},
      {R"({"errcode":"0","msg":"","data":""})", "0", ""},
      {R"({"errcode":"5","msg":"无权访问"})"_gbk, "5", "无权访问"_gbk},
      {R"({"errcode":-3})", "-3", ""},
      {R"({"data":"x"})", "", ""},
  };
  for (const auto& c : cases) {
    ReplyDocument reply;
    ASSERT_TRUE(reply.parse(c.reply));
    // errcode reads as text whether it arrived as a number or a string, and a missing member reads
    // as an empty string.
    EXPECT_EQ(reply.errorCode(), c.errorCode) << c.reply;
    EXPECT_EQ(reply.message(), c.message) << c.reply;
  }
}

}  // namespace
}  // namespace k3
