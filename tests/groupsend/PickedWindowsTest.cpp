// The windows the user picked, as 配置.ini keeps them: every title comes back as it was, the
// rest of the file stays, and a window is found again only when program, class and title agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "groupsend/PickedWindows.h"
#include "tests/support/FakeFileSystem.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

const std::string kSettings = "C:\\work\\配置.ini"_gbk;

TEST(PickedWindows, EveryTitleSurvivesTheSettingsFile) {
  const std::vector<PickedWindow> picks = {
      {"Other.exe", "SomeChatWnd", u"彩票群\U0001F600"},     // an emoji GBK lacks
      {"QQ.exe", "Chrome_WidgetWin_1", u"  a | b \"c\"  "},  // blanks at the ends, a |, quotes
      {"x.exe", "Cls", u"第一行\r\n第二行\t末尾"},           // control characters
      {"x.exe", "Cls", u"〔U+1F600〕 是字面的"},             // the mark's own form
      {"x.exe", "Cls",
       u"a\xD83D"
       u"b \u0151 \u00e9\u20ac"},  // a lone surrogate, Latin letters
      {"x.exe", "Cls", u"\"quoted\""},
      {"x.exe", "Cls", u"'"},
  };
  test::FakeFileSystem files;
  files.files[kSettings] =
      "[曜衡安徽快3全能版]\r\n图片群发=假\r\n\r\n[群发聊天程序]\r\n企业微信=WXWork.exe | W\r\n"_gbk;
  ASSERT_TRUE(writePickedWindows(files, kSettings, picks));
  const std::string text = files.files[kSettings];
  EXPECT_EQ(readPickedWindows(text), picks);
  EXPECT_NE(text.find("[曜衡安徽快3全能版]\r\n图片群发=假\r\n"_gbk), std::string::npos);
  EXPECT_NE(text.find("企业微信=WXWork.exe | W\r\n"_gbk), std::string::npos);
  EXPECT_NE(text.find("1=\"Other.exe|SomeChatWnd|彩票群〔U+1F600〕\"\r\n"_gbk), std::string::npos) << gbkToUtf8(text);

  // Fewer picks leave no key behind.
  ASSERT_TRUE(writePickedWindows(files, kSettings, {picks[2]}));
  EXPECT_EQ(readPickedWindows(files.files[kSettings]), std::vector<PickedWindow>{picks[2]});
  EXPECT_EQ(files.files[kSettings].find("2="), std::string::npos);
}

TEST(PickedWindows, LinesWrittenByHandAreReadAndBadOnesPassedOver) {
  const std::string text =
      "[群发选取窗口]\r\n"
      "1=Other.exe|SomeChatWnd|快3群\r\n"  // no quotes
      "2=缺少字段|只有一个\r\n"
      "3=x.exe|Cls|\r\n"  // no title: nothing to find again
      "4=\"Other.exe|SomeChatWnd|快3群\"\r\n"
      "5=x.exe|Cls|标题里|有竖线\r\n"_gbk;
  EXPECT_EQ(readPickedWindows(text),
            (std::vector<PickedWindow>{{"Other.exe", "SomeChatWnd", u"快3群"}, {"x.exe", "Cls", u"标题里|有竖线"}}));
  EXPECT_TRUE(readPickedWindows("").empty());
}

TEST(PickedWindows, AFileThatCannotBeWrittenKeepsWhatItHeld) {
  test::FakeFileSystem files;
  files.files[kSettings] = "[S]\r\nk=v\r\n";
  files.readOnly.insert(kSettings);
  EXPECT_FALSE(writePickedWindows(files, kSettings, {{"x.exe", "Cls", u"t"}}));
  EXPECT_EQ(files.files[kSettings], "[S]\r\nk=v\r\n");
}

TEST(PickedWindows, AWindowIsFoundAgainByProgramClassAndWholeTitle) {
  const PickedWindow pick{"Other.exe", "SomeChatWnd", u"彩票群\U0001F600"};
  const auto window = [](std::string process, std::string className, std::u16string title, bool visible = true) {
    TopLevelWindow described;
    described.handle = 0x1234;
    described.processName = std::move(process);
    described.className = std::move(className);
    described.title = std::move(title);
    described.visible = visible;
    return described;
  };
  const struct {
    const char* name;
    TopLevelWindow window;
    bool found;
  } cases[] = {
      {"the same window", window("Other.exe", "SomeChatWnd", u"彩票群\U0001F600"), true},
      {"the program's name in other letter case", window("OTHER.EXE", "SomeChatWnd", u"彩票群\U0001F600"), true},
      {"another program", window("QQ.exe", "SomeChatWnd", u"彩票群\U0001F600"), false},
      {"another class", window("Other.exe", "somechatwnd", u"彩票群\U0001F600"), false},
      {"a title that differs in the emoji", window("Other.exe", "SomeChatWnd", u"彩票群\U0001F3B2"), false},
      {"a longer title", window("Other.exe", "SomeChatWnd", u"彩票群\U0001F600 (2)"), false},
      {"hidden", window("Other.exe", "SomeChatWnd", u"彩票群\U0001F600", false), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPickedWindow(pick, c.window), c.found) << c.name;
}

}  // namespace
}  // namespace k3
