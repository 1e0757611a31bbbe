#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/LongLivedObjects.h"
#include "core/text/GbkLiteral.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeUiToolkit.h"
#include "tests/support/RecordingMessageBoxes.h"

namespace k3 {
namespace {

struct ProgramEnded {
  int code;
};

class ApplicationTest : public testing::Test {
 protected:
  Application makeApplication() {
    return Application(PlatformServices{files, messages, ui, [this](int code) {
                                          ++terminations;
                                          throw ProgramEnded{code};
                                        }});
  }

  // Runs the program until it ends; returns its exit code.
  int runToEnd(Application& app) {
    try {
      app.run();
    } catch (const ProgramEnded& ended) {
      return ended.code;
    }
    ADD_FAILURE() << "the program did not end through the exit operation";
    return -1;
  }

  test::FakeFileSystem files;
  test::RecordingMessageBoxes messages;
  test::FakeUiToolkit ui;
  int terminations = 0;
};

TEST_F(ApplicationTest, LeftoverUpdaterIsRemovedBeforeTheWindowOpens) {
  const std::string updater = "C:\\k3\\更新器.exe"_gbk;
  files.files[updater] = "MZ";
  files.files["C:\\k3\\other.exe"] = "MZ";
  bool updaterGoneWhenWindowLoaded = false;
  ui.duringLoop = [&] { updaterGoneWhenWindowLoaded = !files.fileExists(updater); };
  Application app = makeApplication();
  runToEnd(app);
  EXPECT_TRUE(updaterGoneWhenWindowLoaded);
  EXPECT_TRUE(files.fileExists("C:\\k3\\other.exe"));
  EXPECT_EQ(app.updaterPath(), updater);
}

TEST_F(ApplicationTest, AnUndeletableUpdaterDoesNotStopStartUp) {
  const std::string updater = "C:\\k3\\更新器.exe"_gbk;
  files.files[updater] = "MZ";
  files.readOnly.insert(updater);
  Application app = makeApplication();
  EXPECT_EQ(runToEnd(app), 0);
  EXPECT_EQ(ui.windows.size(), 1u);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ApplicationTest, MainWindowCarriesTheShortName) {
  Application app = makeApplication();
  runToEnd(app);
  ASSERT_EQ(ui.windows.size(), 1u);
  EXPECT_EQ(ui.windows[0].caption, "曜衡江苏快3全能版"_gbk);
  EXPECT_EQ(ui.loopsRun, 1);
}

TEST_F(ApplicationTest, EveryExitPathCleansUpOnceWithCodeZero) {
  struct Path {
    const char* name;
    std::function<void(test::FakeUiToolkit&)> duringLoop;
  } paths[] = {
      {"close request", [](test::FakeUiToolkit& ui) { ui.windows[0].events.onCloseRequest(); }},
      {"message loop ends", [](test::FakeUiToolkit&) {}},
  };
  for (const auto& path : paths) {
    test::FakeUiToolkit freshUi;
    int ends = 0;
    Application app(PlatformServices{files, messages, freshUi, [&](int code) {
                                       ++ends;
                                       throw ProgramEnded{code};
                                     }});
    LongLivedObjects* objectsWhileRunning = nullptr;
    freshUi.duringLoop = [&] {
      objectsWhileRunning = app.objects();
      path.duringLoop(freshUi);
    };
    int code = -1;
    try {
      app.run();
    } catch (const ProgramEnded& ended) {
      code = ended.code;
    }
    EXPECT_EQ(code, 0) << path.name;
    EXPECT_EQ(ends, 1) << path.name;
    EXPECT_NE(objectsWhileRunning, nullptr) << path.name;
    EXPECT_EQ(app.objects(), nullptr) << path.name << ": the clean-up released the objects";
    app.cleanUp();  // a second clean-up finds nothing left to do
    EXPECT_EQ(app.objects(), nullptr);
  }
}

TEST_F(ApplicationTest, ObjectsAreReadyWhileTheWindowRuns) {
  Application app = makeApplication();
  bool ready = false;
  ui.duringLoop = [&] {
    LongLivedObjects* objects = app.objects();
    ready = objects && objects->plans && objects->drawHistory && objects->currentDraw && objects->newestDraw &&
            objects->formulaNames->create("和值大小"_gbk, "和值大小"_gbk) != nullptr;
  };
  runToEnd(app);
  EXPECT_TRUE(ready);
}

}  // namespace
}  // namespace k3
