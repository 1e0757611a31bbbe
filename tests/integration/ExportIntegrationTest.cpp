// `k3drawd export` of a database whose newest draws are still in its write-ahead log, by a user
// who may not write beside it: the operator exporting the service's database, or a backup.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/integration/DrawServiceProcess.h"

namespace k3 {
namespace {

namespace fs = std::filesystem;
using test::DrawServiceProcess;

constexpr const char* kSetpriv = "/usr/bin/setpriv";

// File modes do not stop root: as root the export runs as nobody.
std::vector<std::string> anotherUser() {
  if (::geteuid() != 0) return {};
  return {kSetpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
}

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ExportIntegrationTest, ExportsEveryCommittedDrawOrFailsNamingTheFile) {
  if (::geteuid() == 0 && !fs::exists(kSetpriv)) GTEST_SKIP() << "needs " << kSetpriv << " to run as another user";
  DrawServiceProcess service;
  // Imported draws reach the database file when the import ends; the running server keeps
  // the file open, so the draws added after them stay in the log.
  ASSERT_TRUE(service.importDraws(test::knownDraws(10, "20261211", 30))) << service.log();
  ASSERT_TRUE(service.start()) << service.error() << service.log();
  ASSERT_TRUE(service.add("20261211", "031", "2,5,6")) << service.log();
  ASSERT_TRUE(service.add("20261211", "032", "6,6,1")) << service.log();
  const std::string live = service.database();
  ASSERT_GT(fs::file_size(live + "-wal"), 0u);
  const std::string everything = service.exportCsv();
  ASSERT_EQ(lines(everything), 13u) << everything;
  ASSERT_NE(everything.find("\n20261211,032,2026-12-11 13:50:00,6,6,1\n"), std::string::npos);
  const std::string fileAlone = test::drawCsv(test::knownDraws(10, "20261211", 30));

  struct Case {
    const char* name;
    std::vector<std::string> copied;  // what a copy holds beside the database; none: the live database
    bool logUnreadable;
    std::string expected;  // "" when the export fails
  } cases[] = {
      {"the live database", {}, false, everything},
      {"a copy with its log and index", {"-wal", "-shm"}, false, everything},
      {"a copy with its log but no index", {"-wal"}, false, ""},
      {"a copy whose log this user may not read", {"-wal", "-shm"}, true, ""},
      {"a copy of the database file alone", {""}, false, fileAlone},
  };
  int copies = 0;
  for (const Case& c : cases) {
    std::string database = live;
    const fs::path folder = service.folder() / ("copy" + std::to_string(++copies));
    if (!c.copied.empty()) {
      fs::create_directory(folder);
      database = (folder / "draws.db").string();
      fs::copy_file(live, database);
      for (const std::string& suffix : c.copied) {
        if (!suffix.empty()) fs::copy_file(live + suffix, database + suffix);
      }
      for (const auto& entry : fs::directory_iterator(folder)) ::chmod(entry.path().c_str(), 0444);
      if (c.logUnreadable) ::chmod((database + "-wal").c_str(), 0);
      ::chmod(folder.c_str(), 0555);
    }
    const auto exported = service.exportAs(anotherUser(), database);
    if (!c.copied.empty()) ::chmod(folder.c_str(), 0755);
    if (c.expected.empty()) {
      EXPECT_EQ(exported.code, 1) << c.name << ": " << exported.out;
      EXPECT_EQ(exported.out, "") << c.name;
      EXPECT_NE(exported.err.find("write-ahead log " + database + "-wal"), std::string::npos)
          << c.name << ": " << exported.err;
    } else {
      EXPECT_EQ(exported.code, 0) << c.name << ": " << exported.err;
      EXPECT_EQ(exported.out, c.expected) << c.name;
    }
    if (!c.copied.empty()) {
      // Only read: the copy is as it was, with no index made beside it.
      const bool hadIndex = std::find(c.copied.begin(), c.copied.end(), "-shm") != c.copied.end();
      EXPECT_EQ(fs::exists(database + "-shm"), hadIndex) << c.name;
    }
  }
}

}  // namespace
}  // namespace k3
