#include <gtest/gtest.h>

#include <fstream>

#include "service/store/DrawStore.h"
#include "tests/service/ServiceTestSupport.h"

namespace k3::drawd {
namespace {

using test::makeDraw;

class DrawStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<DrawStore> open() {
    std::string error;
    auto store = DrawStore::open(dir_.file("draws.db"), error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  test::TempDir dir_;
};

TEST_F(DrawStoreTest, OrdersByPrefixThenIssue) {
  auto store = open();
  ASSERT_TRUE(store->putAll({makeDraw("20261211", 2, {1, 1, 1}), makeDraw("20261210", 82, {2, 2, 2}),
                             makeDraw("20261211", 10, {3, 3, 3}), makeDraw("20261211", 1, {4, 4, 4})},
                            DrawSource::kImported));
  std::vector<std::string> order;
  for (const Draw& draw : store->newest(3)) order.push_back(draw.prefix + "-" + draw.issueText());
  EXPECT_EQ(order, (std::vector<std::string>{"20261211-010", "20261211-002", "20261211-001"}));
  order.clear();
  for (const Draw& draw : store->all()) order.push_back(draw.prefix + "-" + draw.issueText());
  EXPECT_EQ(order, (std::vector<std::string>{"20261210-082", "20261211-001", "20261211-002", "20261211-010"}));
  EXPECT_EQ(store->count(), 4);
}

TEST_F(DrawStoreTest, SimulatedDrawsNeverReplaceAndOfficialOnesDo) {
  auto store = open();
  ASSERT_TRUE(store->put(makeDraw("20261211", 41, {1, 2, 3}), DrawSource::kSimulated));
  ASSERT_TRUE(store->put(makeDraw("20261211", 41, {4, 4, 4}), DrawSource::kSimulated));
  EXPECT_EQ(store->find("20261211", 41)->dice, (std::array<int, 3>{1, 2, 3}));
  ASSERT_TRUE(store->put(makeDraw("20261211", 41, {2, 5, 6}), DrawSource::kOfficial));
  EXPECT_EQ(store->find("20261211", 41)->dice, (std::array<int, 3>{2, 5, 6}));
  ASSERT_TRUE(store->put(makeDraw("20261211", 41, {6, 6, 6}), DrawSource::kSimulated));
  EXPECT_EQ(store->find("20261211", 41)->dice, (std::array<int, 3>{2, 5, 6}));
  EXPECT_EQ(store->count(), 1);
  EXPECT_FALSE(store->find("20261211", 42));
}

TEST_F(DrawStoreTest, PutAllIsAllOrNothing) {
  auto store = open();
  ASSERT_TRUE(store->put(makeDraw("20261211", 1, {1, 2, 3}), DrawSource::kOfficial));
  Draw bad = makeDraw("20261211", 3, {1, 2, 3});
  bad.dice[1] = 9;  // the table refuses it
  EXPECT_FALSE(store->putAll({makeDraw("20261211", 2, {1, 2, 3}), bad}, DrawSource::kImported));
  EXPECT_FALSE(store->lastError().empty());
  EXPECT_EQ(store->count(), 1);
}

TEST_F(DrawStoreTest, SeesCommitsOfOtherConnectionsAndKeepsDataAcrossOpens) {
  auto server = open();
  const auto before = server->dataVersion();
  {
    auto operatorCommand = open();
    ASSERT_TRUE(operatorCommand->put(makeDraw("20261211", 41, {2, 5, 6}), DrawSource::kOfficial));
  }
  EXPECT_NE(server->dataVersion(), before);
  EXPECT_EQ(server->newest(1).front(), makeDraw("20261211", 41, {2, 5, 6}));
}

TEST_F(DrawStoreTest, ReportsAnUnusableFile) {
  std::string error;
  EXPECT_FALSE(DrawStore::open(dir_.file("no such folder/draws.db"), error));
  EXPECT_NE(error.find("cannot open database"), std::string::npos);
  {
    std::ofstream notADatabase(dir_.file("text.db"));
    notADatabase << "this is not a database, but a text file long enough to have a header of sorts";
  }
  EXPECT_FALSE(DrawStore::open(dir_.file("text.db"), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace k3::drawd
