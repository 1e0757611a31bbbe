// The offer of a newer version: when it is made, what the user reads, and what each answer does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/UpdateOffer.h"
#include "platform/UpdaterLauncher.h"
#include "settings/AppInfo.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

struct RecordingLauncher : UpdaterLauncher {
  void launchUpdater(const std::string& shortName, const std::string& currentVersion, const std::string& newestVersion,
                     const std::string& updateUrl, const std::string& executableName) override {
    launches.push_back({shortName, currentVersion, newestVersion, updateUrl, executableName});
  }
  std::vector<std::vector<std::string>> launches;
};

// The offer is built on the built-in app info, whose current version the launch test shows is
// 1.46; the message-box answer is set per test, and the callbacks count splash closings and
// collect log lines.
class UpdateOfferTest : public testing::Test {
 protected:
  AppInfo appInfo = AppInfo::builtIn();
  test::RecordingMessageBoxes messages;
  RecordingLauncher launcher;
  int splashClosings = 0;
  std::vector<std::string> logged;
  UpdateOffer offer{appInfo,
                    messages,
                    launcher,
                    "曜衡江苏快3计划全能版.exe"_gbk,
                    [this] {
                      // The busy window must close before any prompt is shown.
                      EXPECT_TRUE(messages.shown.empty()) << "the busy window closes before the prompt";
                      ++splashClosings;
                    },
                    [this](const std::string& line) { logged.push_back(line); }};
};

// checkForUpdate returns true when start-up goes on without an offer and false once an offer was
// shown. Versions are compared as floats against 1.46: "1.460" is equal, "1.5beta" and " 1.5" read
// as 1.5, and "abc" or "" read as 0.
TEST_F(UpdateOfferTest, OnlyAGreaterVersionIsOffered) {
  const struct {
    const char* version;
    bool offered;
  } cases[] = {
      {"1.46", false}, {"1.5", true},  {"1.45", false},  {"", false},    {"abc", false},
      {"2", true},     {"1.47", true}, {"1.460", false}, {" 1.5", true}, {"1.5beta", true},
  };
  for (const auto& c : cases) {
    messages.shown.clear();
    // Cancel is set so that no case launches the updater.
    messages.answer = MessageAnswer::Cancel;
    EXPECT_EQ(offer.checkForUpdate(c.version, "http://u/x.exe"), !c.offered) << c.version;
    EXPECT_EQ(messages.shown.size(), c.offered ? 1u : 0u) << c.version;
  }
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(UpdateOfferTest, DecliningEndsStartUpWithoutTheUpdater) {
  messages.answer = MessageAnswer::Cancel;
  // Declining still returns false, so start-up ends without the updater; the prompt is OK/Cancel,
  // has no icon and names the new version.
  EXPECT_FALSE(offer.checkForUpdate("1.5", "http://u/x.exe"));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "曜衡江苏快3全能版已经更新至1.5\r\n点击确定立即更新"_gbk);
  EXPECT_EQ(messages.shown[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  EXPECT_EQ(splashClosings, 1);
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(UpdateOfferTest, AcceptingHandsOverToTheUpdater) {
  messages.answer = MessageAnswer::Ok;
  EXPECT_FALSE(offer.checkForUpdate("1.5", "http://u/x.exe"));
  ASSERT_EQ(launcher.launches.size(), 1u);
  // The five arguments are the short name, the running version, the offered version, the address
  // and the executable name.
  EXPECT_EQ(launcher.launches[0], (std::vector<std::string>{"曜衡江苏快3全能版"_gbk, "1.46", "1.5", "http://u/x.exe",
                                                            "曜衡江苏快3计划全能版.exe"_gbk}));
}

// The updater refuses these addresses: offering them would end the program at every start,
// whatever the user answers.  Start-up goes on as without an offer.
TEST_F(UpdateOfferTest, AnAddressTheUpdaterCannotFetchIsNoOffer) {
  // Each address is refused: empty or blank, non-HTTP schemes, relative paths, no host, an
  // embedded space, an embedded line break. Each produces one log line naming the version and the
  // quoted address, no prompt and no splash closing.
  const char* const addresses[] = {
      "",
      "   ",
      "ftp://h/x.exe",
      "file:///C:/x.exe",
      "x.exe",
      "/download/x.exe",
      "http://",
      "https:///x.exe",
      "http://h/x y.exe",
      "http://h/x.exe\r\nHost: other",
  };
  for (const char* address : addresses) {
    messages.shown.clear();
    logged.clear();
    EXPECT_TRUE(offer.checkForUpdate("1.5", address)) << address;
    EXPECT_TRUE(messages.shown.empty()) << address;
    ASSERT_EQ(logged.size(), 1u) << address;
    EXPECT_NE(logged[0].find("1.5"), std::string::npos) << logged[0];
    std::string quoted = "\"";
    quoted.append(address).append("\"");
    EXPECT_NE(logged[0].find(quoted), std::string::npos) << logged[0];
  }
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_EQ(splashClosings, 0);
  // Plain http, and HTTPS in upper case with a port and a query, are accepted.
  for (const char* address : {"http://h/x.exe", "HTTPS://h:8443/d/x.exe?v=1.5"}) {
    messages.shown.clear();
    messages.answer = MessageAnswer::Cancel;
    EXPECT_FALSE(offer.checkForUpdate("1.5", address)) << address;
    EXPECT_EQ(messages.shown.size(), 1u) << address;
  }
}

// A renamed program is replaced under its own name, or the offer would return at every start.
TEST_F(UpdateOfferTest, TheUpdaterReplacesTheProgramsOwnFile) {
  messages.answer = MessageAnswer::Ok;
  // The updater receives the running executable's own name; when that name is empty, the built-in
  // name is used instead.
  const std::pair<std::string, std::string> cases[] = {
      {"快3计划.exe"_gbk, "快3计划.exe"_gbk},
      {"k3 copy.EXE", "k3 copy.EXE"},
      {"", "曜衡江苏快3计划全能版.exe"_gbk},  // the system could not say
  };
  for (const auto& [running, passed] : cases) {
    RecordingLauncher launcher;
    UpdateOffer renamed{appInfo, messages, launcher, running, [] {}};
    EXPECT_FALSE(renamed.checkForUpdate("1.5", "http://u/x.exe"));
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0][4], passed);
  }
}

// versionNumber yields a float, with 0 for text that has no leading number; "1.46000001" rounds to
// the same float as "1.46", so it is not greater and no offer is made.
TEST(VersionNumber, ComparesAsSinglePrecision) {
  EXPECT_EQ(versionNumber("1.46"), 1.46f);
  EXPECT_EQ(versionNumber("0"), 0.0f);
  EXPECT_EQ(versionNumber("x1"), 0.0f);
  // Equal as floats although the texts differ: no offer.
  EXPECT_FALSE(versionNumber("1.46000001") > versionNumber("1.46"));
}

}  // namespace
}  // namespace k3
