// What the running program keeps per draw: a day and then a week of draws through the main
// window, with plans chosen and each draw group-sent as a picture to two chats, over the
// in-memory platform.  Every allocation of the process is counted; what the fakes record of
// the run (calls, keys, the record file) is dropped after each draw.  A draw rightly adds one
// history record, one history-list row and its plans (also shown in the plan box and drawn in
// the group-send picture); everything else the program holds must stay flat after the first
// day.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "groupsend/GroupSendWindow.h"
#include "plan/PlanManager.h"
#include "tests/mainwindow/MainWindowRig.h"

namespace {

std::atomic<long long> liveBytes{0};

void* counted(void* block) {
  if (block) {
    liveBytes += static_cast<long long>(malloc_usable_size(block));
  }
  return block;
}

void release(void* block) {
  if (!block) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

void* allocate(std::size_t size) {
  if (void* block = counted(std::malloc(size ? size : 1))) return block;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  if (void* block = counted(std::aligned_alloc(align, (size + align - 1) / align * align))) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(std::malloc(size ? size : 1)); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace k3 {
namespace {

using test::FakeDataService;
using test::MainWindowRig;

constexpr int kDrawsPerDay = 82;

// The heap block behind a string or a vector; none for a short string kept in place.
std::size_t blockOf(const void* data, bool onHeap) { return onHeap ? malloc_usable_size(const_cast<void*>(data)) : 0; }
std::size_t heapOf(const std::string& text) { return blockOf(text.data(), text.capacity() > 15); }
std::size_t heapOf(const DrawRecord& draw) {
  return heapOf(draw.issuePrefix) + heapOf(draw.issue) + heapOf(draw.drawTime) + heapOf(draw.numbers);
}
std::size_t heapOf(const PlanEntry& entry) {
  return heapOf(entry.firstIssue) + heapOf(entry.lastIssue) + heapOf(entry.forecast) + heapOf(entry.lastDrawIssue) +
         heapOf(entry.lastDrawNumbers);
}
template <class T>
std::size_t heapOf(const std::vector<T>& items) {
  std::size_t bytes = blockOf(items.data(), items.capacity() > 0);
  for (const T& item : items) bytes += heapOf(item);
  return bytes;
}

class DrawMemoryTest : public testing::Test {
 protected:
  void SetUp() override {
    groupA = rig.desktop.openWindow("TXGuiFoundation", "快3计划交流群"_gbk);
    groupB = rig.desktop.openWindow("ChatWnd", "快三微信群"_gbk);
    // The real group-send window in the recorder's place.
    FirstCreatedObjects& first = rig.objects.first;
    rig.objects.second.groupSend = std::make_unique<GroupSendWindow>(
        rig.ui, rig.messages, rig.files, rig.clock, *first.chatWindows, *first.broadcast, *first.currentDraw);
    ASSERT_TRUE(rig.start());
    timer = rig.control("时钟_剩余开奖时间"_gbk);
    for (const std::string& formula : {"和值大小"_gbk, "和值单双"_gbk, "独胆定1码"_gbk, "二不同号"_gbk})
      ASSERT_TRUE(rig.ui.click(rig.formulaButton(formula)));
    ASSERT_TRUE(rig.ui.click(rig.control("超级按钮_群发"_gbk)));
    const WindowId window = rig.ui.windowsNamed("GroupSendWindow").front();
    const ControlRef list = rig.ui.control(window, "选择列表框1"_gbk);
    ASSERT_EQ(rig.ui.checkItemCount(list), 2);
    rig.ui.setCheckItemTicked(list, 1, true);
    rig.ui.setCheckItemTicked(list, 2, true);
    rig.ui.selectCheckItem(list, 1);
    ASSERT_TRUE(rig.ui.checked(rig.ui.control(window, "超级按钮_图片群发"_gbk)));
    ASSERT_TRUE(rig.ui.click(rig.ui.control(window, "超级按钮_开始发送"_gbk)));
    forgetWhatTheFakesRecorded();
  }

  // The service publishes the next draw and the window's timer runs until it is shown.
  void nextDraw() {
    const int day = issue_ / kDrawsPerDay;
    const int number = issue_ % kDrawsPerDay + 1;
    const int nextDay = (issue_ + 1) / kDrawsPerDay;
    const int nextNumber = (issue_ + 1) % kDrawsPerDay + 1;
    ++issue_;
    seed_ = seed_ * 1103515245u + 12345u;
    const int a = static_cast<int>(seed_ >> 16) % 6 + 1, b = static_cast<int>(seed_ >> 20) % 6 + 1,
              c = static_cast<int>(seed_ >> 24) % 6 + 1;
    char text[160];
    std::snprintf(text, sizeof text,
                  "202612%02d| |%03d| |2026-12-%02d %s| |%d,%d,%d| |%d| |202612%02d| |%03d| |2026-12-%02d %s", 11 + day,
                  number, 11 + day, timeOf(number).c_str(), a, b, c, a + b + c, 11 + nextDay, nextNumber, 11 + nextDay,
                  timeOf(nextNumber).c_str());
    char issue[32];
    std::snprintf(issue, sizeof issue, "202612%02d%03d", 11 + day, number);
    rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
    rig.service.newestIssueReply = FakeDataService::ok(issue);
    rig.service.setNewestDraw(text);
    const std::size_t before = rig.objects.first.drawHistory->size();
    for (int pass = 0; pass < 3 && rig.objects.first.drawHistory->size() == before; ++pass) {
      for (int tick = 0; tick < 3; ++tick) ASSERT_TRUE(rig.ui.tick(timer));
      rig.clock.advance(6);
    }
    ASSERT_EQ(rig.objects.first.drawHistory->size(), before + 1) << issue;
    forgetWhatTheFakesRecorded();
  }

  // Draw times: 001 at 08:40, then every ten minutes.
  static std::string timeOf(int number) {
    const int minutes = 8 * 60 + 40 + (number - 1) * 10;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:00", minutes / 60, minutes % 60);
    return text;
  }

  void forgetWhatTheFakesRecorded() {
    rig.service.calls.clear();
    rig.service.calls.shrink_to_fit();
    rig.service.posts.clear();
    rig.service.posts.shrink_to_fit();
    rig.service.gets.clear();
    rig.service.gets.shrink_to_fit();
    rig.desktop.log.clear();
    rig.desktop.log.shrink_to_fit();
    rig.desktop.pictureOwners.clear();
    rig.desktop.pictureOwners.shrink_to_fit();
    for (const WindowHandle group : {groupA, groupB}) {
      rig.desktop.at(group).sent.clear();
      rig.desktop.at(group).sent.shrink_to_fit();
    }
    rig.files.files.erase(rig.files.currentDir + "\\" + "群发记录.txt"_gbk);
  }

  // What the draws rightly add: the history, its list, the plans and where they are shown.
  long long drawState() const {
    const FirstCreatedObjects& first = rig.objects.first;
    std::size_t bytes = heapOf(*first.drawHistory);
    for (const PlanSlot& slot : first.plans->slots()) bytes += heapOf(slot.entries);
    bytes += heapOf(rig.ui.find(rig.control("超级列表框_历史开奖"_gbk))->rows);
    bytes += heapOf(rig.ui.find(rig.control("编辑框_计划"_gbk))->text);
    const WindowId group = rig.ui.windowsNamed("GroupSendWindow").front();
    bytes += heapOf(rig.ui.find(rig.ui.control(group, "画板1"_gbk))->drawnLines);
    return static_cast<long long>(bytes);
  }
  // The stand-in chat windows' input boxes, the messengers' memory.
  long long fakeChats() {
    return static_cast<long long>(heapOf(rig.desktop.at(groupA).input) + heapOf(rig.desktop.at(groupB).input));
  }
  long long everythingElse() { return liveBytes.load() - drawState() - fakeChats(); }

  MainWindowRig rig;
  ControlRef timer;
  WindowHandle groupA = 0, groupB = 0;

 private:
  int issue_ = 41;  // 042 of 2026-12-11 comes first
  unsigned seed_ = 7;
};

TEST_F(DrawMemoryTest, AfterTheFirstDayADrawAddsOnlyItsHistoryAndPlans) {
  for (int draw = 0; draw < kDrawsPerDay; ++draw) ASSERT_NO_FATAL_FAILURE(nextDraw());
  const long long afterDay = liveBytes.load(), stateAfterDay = drawState(), restAfterDay = everythingElse();
  for (int draw = 0; draw < 6 * kDrawsPerDay; ++draw) ASSERT_NO_FATAL_FAILURE(nextDraw());
  const long long afterWeek = liveBytes.load(), stateAfterWeek = drawState(), restAfterWeek = everythingElse();
  std::printf(
      "a day of draws: %lld bytes held in all, %lld of them history and plans; "
      "then each draw adds %.0f bytes, %.0f of them history and plans\n",
      afterDay, stateAfterDay, static_cast<double>(afterWeek - afterDay) / (6 * kDrawsPerDay),
      static_cast<double>(stateAfterWeek - stateAfterDay) / (6 * kDrawsPerDay));
  EXPECT_LE(restAfterWeek - restAfterDay, 1024) << "bytes kept over six days besides the history and the plans";
}

}  // namespace
}  // namespace k3
