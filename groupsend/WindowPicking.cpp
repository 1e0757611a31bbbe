#include "groupsend/WindowPicking.h"

#include "text/GbkLiteral.h"

namespace k3 {
namespace {

// The taskbar on the main and on every further monitor; their buttons and the tray are
// children of them.
bool isTaskbarClass(const std::string& className) {
  return className == "Shell_TrayWnd" || className == "Shell_SecondaryTrayWnd";
}

// The shell draws the desktop's icons in windows of these classes, above the desktop window.
bool isDesktopClass(const std::string& className) { return className == "Progman" || className == "WorkerW"; }

}  // namespace

PickTarget pickTargetAt(DesktopWindows& desktop, WindowHandle underMouse) {
  PickTarget target;
  if (underMouse == 0) return target;
  const WindowHandle desktopWindow = desktop.desktopWindow();
  if (underMouse == desktopWindow) {
    target.refusal = PickRefusal::desktop;
    return target;
  }
  const WindowHandle topLevel = desktop.topLevelWindowOf(underMouse);
  if (topLevel == desktopWindow) {
    target.refusal = PickRefusal::desktop;
    return target;
  }
  const std::optional<TopLevelWindow> window = topLevel != 0 ? desktop.describeWindow(topLevel) : std::nullopt;
  if (!window) return target;
  if (window->ownProgram) {
    target.refusal = PickRefusal::ownWindow;
  } else if (isDesktopClass(window->className)) {
    target.refusal = PickRefusal::desktop;
  } else if (isTaskbarClass(window->className)) {
    target.refusal = PickRefusal::taskbar;
  } else if (window->title.empty()) {
    target.refusal = PickRefusal::untitled;
  } else {
    target.refusal = PickRefusal::none;
    target.window = *window;
  }
  return target;
}

std::string pickRefusalText(PickRefusal refusal) {
  switch (refusal) {
    case PickRefusal::none:
      return {};
    case PickRefusal::noWindow:
      return "这里没有窗口"_gbk;
    case PickRefusal::ownWindow:
      return "不能选取本程序自己的窗口"_gbk;
    case PickRefusal::desktop:
      return "不能选取桌面"_gbk;
    case PickRefusal::taskbar:
      return "不能选取任务栏"_gbk;
    case PickRefusal::untitled:
      return "这个窗口没有标题，不能选取"_gbk;
  }
  return {};
}

}  // namespace k3
