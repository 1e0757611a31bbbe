// Which window the user gets by pointing at one: the top-level window that holds what is under
// the mouse, unless that is the program itself, the desktop or the taskbar.
#include <gtest/gtest.h>

#include <string>

#include "groupsend/WindowPicking.h"
#include "tests/support/FakeDesktopWindows.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

using test::FakeDesktopWindows;

// The fake desktop holds a chat window with controls two levels deep, the program's own window,
// the taskbar and a second-monitor taskbar, the two icon windows Progman and WorkerW, an untitled
// window, and a window that is closed before picking.
TEST(WindowPicking, TheWindowUnderTheMouseResolvesToItsTopLevelWindowUnlessItIsNoneToPick) {
  FakeDesktopWindows desktop;
  const WindowHandle chat = desktop.openWindowOf("Other.exe", "SomeChatWnd", u"彩票群\U0001F600");
  const WindowHandle input = desktop.openChildWindow(chat, "RichEdit20W");
  const WindowHandle deep = desktop.openChildWindow(input, "Button");
  const WindowHandle own = desktop.openWindowOf("k3.exe", "K3TopLevelWindow", u"群发分享");
  // Only the top-level window is marked ownProgram. Its child ownList is still refused, so the
  // check applies to the top-level window that is reached from a control.
  desktop.at(own).ownProgram = true;
  const WindowHandle ownList = desktop.openChildWindow(own, "SysListView32");
  const WindowHandle taskbar = desktop.openWindowOf("explorer.exe", "Shell_TrayWnd", u"");
  const WindowHandle taskButton = desktop.openChildWindow(taskbar, "MSTaskSwWClass");
  const WindowHandle secondTaskbar = desktop.openWindowOf("explorer.exe", "Shell_SecondaryTrayWnd", u"");
  const WindowHandle icons = desktop.openWindowOf("explorer.exe", "Progman", u"Program Manager");
  const WindowHandle iconsBehind = desktop.openWindowOf("explorer.exe", "WorkerW", u"");
  const WindowHandle untitled = desktop.openWindowOf("tool.exe", "Floating", u"");
  const WindowHandle gone = desktop.openWindowOf("Other.exe", "SomeChatWnd", u"已关闭");
  // Once closed, the handle no longer resolves, and it is expected to be refused as noWindow, just
  // like handle 0.
  desktop.close(gone);

  const struct {
    const char* name;
    WindowHandle underMouse;
    PickRefusal refusal;
    WindowHandle picked;
  } cases[] = {
      {"a normal window", chat, PickRefusal::none, chat},
      {"the input box of a chat", input, PickRefusal::none, chat},
      {"a control two levels down", deep, PickRefusal::none, chat},
      {"the program's own window", own, PickRefusal::ownWindow, 0},
      {"a control of the program's own window", ownList, PickRefusal::ownWindow, 0},
      {"the desktop", FakeDesktopWindows::kDesktop, PickRefusal::desktop, 0},
      {"the desktop's icons", icons, PickRefusal::desktop, 0},
      {"the window behind the icons", iconsBehind, PickRefusal::desktop, 0},
      {"the taskbar", taskbar, PickRefusal::taskbar, 0},
      {"a button of the taskbar", taskButton, PickRefusal::taskbar, 0},
      {"the taskbar of a second monitor", secondTaskbar, PickRefusal::taskbar, 0},
      {"a window without a title", untitled, PickRefusal::untitled, 0},
      {"nothing under the mouse", 0, PickRefusal::noWindow, 0},
      {"a window that closed", gone, PickRefusal::noWindow, 0},
  };
  // A refused pick carries handle 0 and a non-empty refusal text. An accepted pick has an empty
  // text.
  for (const auto& c : cases) {
    const PickTarget target = pickTargetAt(desktop, c.underMouse);
    EXPECT_EQ(target.refusal, c.refusal) << c.name;
    EXPECT_EQ(target.window.handle, c.picked) << c.name;
    EXPECT_EQ(pickRefusalText(target.refusal).empty(), c.refusal == PickRefusal::none) << c.name;
  }
  // Picking from the deepest control still yields the chat window's own process, class and title.
  // This includes the emoji outside the BMP, which takes two UTF-16 units in the title.
  const PickTarget picked = pickTargetAt(desktop, deep);
  EXPECT_EQ(picked.window.processName, "Other.exe");
  EXPECT_EQ(picked.window.className, "SomeChatWnd");
  EXPECT_EQ(picked.window.title, u"彩票群\U0001F600");
}

}  // namespace
}  // namespace k3
