// The real Win32 toolkit (needs a display): windows and standard controls built from a
// design, the events their messages raise, and the message loop.
#include <gtest/gtest.h>
#include <windows.h>
// The list-view messages need the Windows types first.
#include <commctrl.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/ui/Win32UiToolkit.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

// One record per line with '|' between fields: kind, name, type, parent, left, top, width, height,
// text, then items or columns split by ';', then flags; the window line gives its caption, place
// and size and "own" instead. The tests below read back 标签1's 10|40|100|20 as the rectangle {10,
// 40, 110, 60}.
constexpr char kTestDesign[] =
    "window|TestWindow|测试窗口|40|40|400|300|own\n"
    "control|标签1|label||10|40|100|20|你好\n"
    "control|透明标签1|transparentLabel||10|70|100|20|透明\n"
    "control|按钮1|button||120|40|80|24|确定\n"
    "control|开关1|toggleButton||120|70|80|24|开关\n"
    "control|画板1|canvas||10|100|200|150\n"
    "control|模板按钮|toggleButton|画板1|5|5|60|24|模板||hidden\n"
    "control|滚动条1|vScrollBar|画板1|185|0|15|150\n"
    "control|组合框1|comboBox||220|40|60|20||1;2;3\n"
    "control|编辑框1|editBox||220|70|170|80\n"
    "control|列表1|listView||220|160|170|60||期号;号码\n"
    "control|选择列表1|checkList||220|230|170|60\n"
    "control|时钟1|timer\n"
    "control|气球1|balloonTip||0|0|80|24\n"
    "control|图片框1|pictureBox||300|10|56|56|busy\n"
    "control|图形按钮1|pictureButton||372|0|28|30|关闭\n";

// ownFrame overrides the design's "own" flag, so one design yields both an own-frame window and a
// framed one.
WindowDesign testDesign(bool ownFrame = true) {
  std::string error;
  auto design = parseWindowDesign(kTestDesign, &error);
  EXPECT_TRUE(design) << error;
  design->ownFrame = ownFrame;
  return *design;
}

// Reads up to 511 characters; on Windows, wchar_t is 16 bits wide, so the characters copy straight
// into a u16string.
std::u16string textOf(HWND window) {
  wchar_t text[512];
  const int length = ::GetWindowTextW(window, text, 512);
  return std::u16string(text, text + length);
}

std::u16string classOf(HWND window) {
  wchar_t name[64];
  const int length = ::GetClassNameW(window, name, 64);
  return std::u16string(name, name + length);
}

// Everything a window raised, and what the test wants its handlers to do.
struct Recorder : WindowHandlers {
  int createdCount = 0;
  int firstActivatedCount = 0;
  int closeRequests = 0;
  int destroyedCount = 0;
  std::vector<ControlRef> clicks;
  // The toggle state as seen from inside the handler, to show whether it changed before the event
  // was raised.
  std::vector<bool> checkedAtClick;
  std::vector<std::pair<ControlRef, int>> wheels;
  std::vector<ControlRef> scrolls;
  int ticks = 0;
  // The answer closeRequested gives: true lets the window close.
  bool allowClose = true;
  // Must be set before any click, or checkedAtClick records false for every click.
  UiToolkit* ui = nullptr;
  std::function<void(WindowId)> onCreated;
  std::function<void(ControlRef)> onClick;
  std::function<bool(std::uint32_t&)> onChar;

  void created(WindowId id) override {
    ++createdCount;
    if (onCreated) onCreated(id);
  }
  void firstActivated(WindowId) override { ++firstActivatedCount; }
  bool closeRequested(WindowId) override {
    ++closeRequests;
    return allowClose;
  }
  void destroyed(WindowId) override { ++destroyedCount; }
  void clicked(ControlRef ref) override {
    clicks.push_back(ref);
    checkedAtClick.push_back(ui && ui->checked(ref));
    if (onClick) onClick(ref);
  }
  void wheel(ControlRef ref, int steps) override { wheels.emplace_back(ref, steps); }
  void scrolled(ControlRef ref) override { scrolls.push_back(ref); }
  // With no onChar every character is accepted unchanged; a false return discards it.
  bool charTyped(ControlRef, std::uint32_t& character) override { return onChar ? onChar(character) : true; }
  void ticked(ControlRef) override { ++ticks; }
};

class Win32UiToolkitTest : public ::testing::Test {
 protected:
  ~Win32UiToolkitTest() override {
    // The windows go first, silently: the handlers of the test body are gone already.
    toolkit.reset();
    // Leave no quit message behind for the next test.
    MSG message;
    // Drains every waiting message, including a WM_QUIT the last window's destruction may have
    // posted.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Keeps the loaded design in the fixture so tests can ask design.indexOf; each load overwrites
  // it.
  WindowId load(Recorder& recorder, bool ownFrame = true) {
    recorder.ui = &ui;
    design = testDesign(ownFrame);
    return ui.loadWindow(design, recorder);
  }
  // Names are written in UTF-8 in this source, while the toolkit's names are GBK.
  ControlRef ref(WindowId window, const char* utf8Name) const { return ui.control(window, utf8ToGbk(utf8Name)); }
  HWND handle(WindowId window, const char* utf8Name) const { return ui.controlHandle(ref(window, utf8Name)); }

  // Runs the message loop until `done` or the time is up.
  void pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    // Checks done, then waits up to 10 ms for any input before pumping, until the deadline.
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    while (!done() && ::GetTickCount64() < deadline) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      ui.pumpPendingEvents();
    }
  }

  WindowDesign design;
  // Declared before ui, so the toolkit exists when ui is bound to it; the destructor's reset then
  // ends it early.
  std::unique_ptr<Win32UiToolkit> toolkit = std::make_unique<Win32UiToolkit>(::GetModuleHandleW(nullptr));
  Win32UiToolkit& ui = *toolkit;
};

TEST_F(Win32UiToolkitTest, LoadingBuildsEveryControlWithItsClassIdTextAndPlace) {
  Recorder recorder;
  bool controlsDuringCreated = false;
  // By the time created fires, the controls already exist.
  recorder.onCreated = [&](WindowId id) { controlsDuringCreated = handle(id, "编辑框1") != nullptr; };
  const WindowId id = load(recorder);
  const HWND window = ui.windowHandle(id);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(recorder.createdCount, 1);
  EXPECT_TRUE(controlsDuringCreated);
  EXPECT_EQ(textOf(window), u"测试窗口");
  EXPECT_TRUE(::IsWindowVisible(window));

  struct Expected {
    const char* name;
    std::u16string className;
    std::u16string text;
    RECT place;  // relative to the parent
  };
  // Each place is left, top, left + width, top + height, e.g. 按钮1 at 120|40|80|24 gives {120, 40,
  // 200, 64}; 模板按钮 and 滚动条1 are placed relative to 画板1.
  const Expected table[] = {
      {"标签1", u"Static", u"你好", {10, 40, 110, 60}},
      {"透明标签1", u"Static", u"透明", {10, 70, 110, 90}},
      {"按钮1", u"Button", u"确定", {120, 40, 200, 64}},
      {"开关1", u"Button", u"开关", {120, 70, 200, 94}},
      {"画板1", u"K3Canvas", u"", {10, 100, 210, 250}},
      {"模板按钮", u"Button", u"模板", {5, 5, 65, 29}},
      {"滚动条1", u"ScrollBar", u"", {185, 0, 200, 150}},
      {"编辑框1", u"Edit", u"", {220, 70, 390, 150}},
      {"列表1", u"SysListView32", u"", {220, 160, 390, 220}},
      {"选择列表1", u"SysListView32", u"", {220, 230, 390, 290}},
      {"图片框1", u"Static", u"busy", {300, 10, 356, 66}},
      {"图形按钮1", u"Button", u"关闭", {372, 0, 400, 30}},
  };
  for (const Expected& expected : table) {
    SCOPED_TRACE(expected.name);
    const HWND control = handle(id, expected.name);
    ASSERT_NE(control, nullptr);
    // A control's window id is its index in the design.
    EXPECT_EQ(::GetDlgCtrlID(control), design.indexOf(utf8ToGbk(expected.name)));
    EXPECT_EQ(classOf(control), expected.className);
    EXPECT_EQ(textOf(control), expected.text);
    RECT place;
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, expected.place.left);
    EXPECT_EQ(place.top, expected.place.top);
    EXPECT_EQ(place.right, expected.place.right);
    EXPECT_EQ(place.bottom, expected.place.bottom);
  }
  EXPECT_EQ(::GetParent(handle(id, "模板按钮")), handle(id, "画板1"));
  EXPECT_FALSE(ui.visible(ref(id, "模板按钮")));
  EXPECT_TRUE(ui.visible(ref(id, "按钮1")));
  EXPECT_EQ(ui.controlName(ref(id, "滚动条1")), "滚动条1"_gbk);
  // The timer has no window of its own, yet it still gets a ref carrying its design index.
  EXPECT_TRUE(ref(id, "时钟1") == (ControlRef{id, design.indexOf("时钟1"_gbk)}));
  // An unknown name gives a null ref rather than failing.
  EXPECT_TRUE(ref(id, "没有").isNull());
  // A combo box with no selected item has empty text.
  EXPECT_EQ(ui.text(ref(id, "组合框1")), "");
}

TEST_F(Win32UiToolkitTest, OwnFrameWindowsArePopupsAndOthersHaveAFrameAroundTheDesignsClientArea) {
  Recorder own, framed;
  // Two loads give two separate windows; the fixture's design ends up as the second one.
  const HWND popup = ui.windowHandle(load(own, true));
  const HWND system = ui.windowHandle(load(framed, false));

  // The window opens at the design's place; its client area has the design's size, the thin
  // border lies around it.
  RECT outer, place;
  ::GetWindowRect(popup, &outer);
  ::GetClientRect(popup, &place);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 40);
  EXPECT_EQ(place.right, 400);
  EXPECT_EQ(place.bottom, 300);
  const auto popupStyle = ::GetWindowLongPtrW(popup, GWL_STYLE);
  EXPECT_NE(popupStyle & WS_BORDER, 0);
  EXPECT_NE(popupStyle & WS_POPUP, 0);
  EXPECT_NE(popupStyle & WS_SYSMENU, 0);
  EXPECT_NE(popupStyle & WS_MINIMIZEBOX, 0);
  // WS_CAPTION is WS_BORDER together with WS_DLGFRAME; the popup has the border bit only, so it
  // has no system title bar.
  EXPECT_NE(popupStyle & WS_CAPTION, WS_CAPTION);

  RECT client;
  ::GetClientRect(system, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_EQ(::GetWindowLongPtrW(system, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  // The top strip of an own-frame window drags it; controls there stay controls.
  EXPECT_EQ(::SendMessageW(popup, WM_NCHITTEST, 0, MAKELPARAM(100, 45)), HTCAPTION);
  EXPECT_EQ(::SendMessageW(popup, WM_NCHITTEST, 0, MAKELPARAM(100, 150)), HTCLIENT);
}

// The place of a control in its parent, in pixels.
RECT placeOf(HWND control) {
  // The RECT is mapped as two POINTs, its top-left and bottom-right corners.
  RECT place;
  ::GetWindowRect(control, &place);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// A little-endian 32-bit field at offset, or 0 if the file is too short. In a BMP, 18 and 22 are
// the width and the height, and a negative height means rows stored top-down, hence the abs below.
std::int32_t bmpField(const std::vector<std::uint8_t>& file, std::size_t offset) {
  return file.size() < offset + 4 ? 0
                                  : static_cast<std::int32_t>(file[offset] | file[offset + 1] << 8 |
                                                              file[offset + 2] << 16 | file[offset + 3] << 24);
}

TEST_F(Win32UiToolkitTest, MovedToAMonitorOfAnotherScaleTheWindowIsLaidOutAgainAndKeepsItsState) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const HWND window = ui.windowHandle(id);
  // Layout then runs at 1× scale, so design pixels equal screen pixels.
  ASSERT_EQ(ui.windowDpi(id), 96);  // the test prefix's screen

  // What the user and the program have done to the window so far.
  ui.setText(ref(id, "编辑框1"), "第一行\r\n第二行"_gbk);
  const HWND edit = handle(id, "编辑框1");
  ::SendMessageW(edit, EM_SETSEL, 2, 5);
  ui.setChecked(ref(id, "开关1"), true);
  const ControlRef list = ref(id, "选择列表1");
  // The tick boxes are drawn at the window's scale, as the text beside them.
  const auto tickBoxSide = [&] {
    const auto images = reinterpret_cast<HIMAGELIST>(
        ::SendMessageW(handle(id, "选择列表1"), LVM_GETIMAGELIST, LVSIL_STATE, 0));
    int width = 0, height = 0;
    if (!images || !::ImageList_GetIconSize(images, &width, &height)) return std::vector{-1, -1, -1};
    return std::vector{width, height, ::ImageList_GetImageCount(images)};
  };
  // Two 16-pixel images at 96 DPI: the unticked and the ticked box.
  EXPECT_EQ(tickBoxSide(), (std::vector{16, 16, 2}));
  ui.addCheckItem(list, "群一"_gbk, 7);
  // addCheckItem returns the new item's 1-based index, here 2, which setCheckItemTicked takes.
  ui.setCheckItemTicked(list, ui.addCheckItem(list, "群二"_gbk, 8), true);
  ui.insertListRow(ref(id, "列表1"), 1, {"20260101001", "1 2 3"});
  ui.setScrollMaximum(ref(id, "滚动条1"), 200);
  ui.setScrollPosition(ref(id, "滚动条1"), 60);
  const ControlRef copy = ui.copyControl(ref(id, "模板按钮"));
  // Rect is left, top, width, height, in design pixels.
  ui.setBounds(copy, Rect{70, 30, 60, 24});
  ui.setVisible(copy, true);
  const ControlRef canvas = ref(id, "画板1");
  ui.drawCanvasLines(canvas, {"一", "二"}, 20);

  RECT outer;
  ::GetWindowRect(window, &outer);
  // Windows suggests the place on the new monitor; the border is one pixel at either scale.
  RECT suggested{outer.left, outer.top, outer.left + 600 + 2, outer.top + 450 + 2};
  ::SendMessageW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

  // The suggested rectangle is taken: 400×300 at 1.5× is 600×450, plus one border pixel on each
  // side.
  EXPECT_EQ(ui.windowDpi(id), 144);
  RECT client;
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 450);
  // Every design coordinate is scaled by 144/96 = 1.5, e.g. 标签1 {10, 40, 110, 60} becomes {15, 60,
  // 165, 90}; 滚动条1's left of 185 gives 277.5, which becomes 278.
  const struct {
    const char* name;
    RECT place;
  } table[] = {
      {"标签1", {15, 60, 165, 90}},     {"按钮1", {180, 60, 300, 96}},     {"画板1", {15, 150, 315, 375}},
      {"滚动条1", {278, 0, 300, 225}},  {"编辑框1", {330, 105, 585, 225}}, {"选择列表1", {330, 345, 585, 435}},
      {"图形按钮1", {558, 0, 600, 45}},
  };
  for (const auto& expected : table) {
    SCOPED_TRACE(expected.name);
    const RECT place = placeOf(handle(id, expected.name));
    EXPECT_EQ((std::vector{place.left, place.top, place.right, place.bottom}),
              (std::vector{expected.place.left, expected.place.top, expected.place.right, expected.place.bottom}));
  }
  // The copy's design rectangle {70, 30, 130, 54} times 1.5 gives {105, 45, 195, 81}.
  const RECT copyPlace = placeOf(ui.controlHandle(copy));
  EXPECT_EQ((std::vector{copyPlace.left, copyPlace.top, copyPlace.right, copyPlace.bottom}),
            (std::vector<LONG>{105, 45, 195, 81}));
  // The program still speaks in design pixels.
  EXPECT_EQ(ui.bounds(copy).left, 70);
  // bounds still answers 170, the design width, not the 255 screen pixels.
  EXPECT_EQ(ui.bounds(ref(id, "编辑框1")).width, 170);
  // The fonts grew with the scale: 13 pixels at 96 DPI, 20 at 144.
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(edit, WM_GETFONT, 0, 0)), sizeof font, &font);
  // A negative lfHeight is the character height: 13 × 1.5 = 19.5, which becomes 20.
  EXPECT_EQ(font.lfHeight, -20);

  // Nothing was lost.
  EXPECT_EQ(ui.text(ref(id, "编辑框1")), "第一行\r\n第二行"_gbk);
  // The selection of 2..5 set before the move survives it.
  DWORD start = 0, end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 5u);
  EXPECT_TRUE(ui.checked(ref(id, "开关1")));
  // 群一 is item 1 and was never ticked; 群二 is item 2 and was.
  EXPECT_FALSE(ui.checkItemTicked(list, 1));
  EXPECT_TRUE(ui.checkItemTicked(list, 2));
  // The boxes went from 16 to 16 × 1.5 = 24 pixels, still two images.
  EXPECT_EQ(tickBoxSide(), (std::vector{24, 24, 2}));
  // Rows and columns are 1-based; the inserted row is row 1, its issue in column 1.
  EXPECT_EQ(ui.listCell(ref(id, "列表1"), 1, 1), "20260101001");
  EXPECT_EQ(ui.scrollPosition(ref(id, "滚动条1")), 60);
  EXPECT_TRUE(ui.visible(copy));

  // The canvas's picture keeps its 96-DPI size: it is pasted into chats.
  const std::vector<std::uint8_t> picture = ui.canvasPicture(canvas);
  // 200×150 is the canvas's design size, not the scaled 300×225.
  EXPECT_EQ(bmpField(picture, 18), 200);
  EXPECT_EQ(std::abs(bmpField(picture, 22)), 150);
}

TEST_F(Win32UiToolkitTest, AToggleButtonHasToggledWhenItsClickArrives) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const ControlRef toggle = ref(id, "开关1");
  const HWND button = ui.controlHandle(toggle);

  ::SendMessageW(button, BM_CLICK, 0, 0);
  ::SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(recorder.clicks, (std::vector<ControlRef>{toggle, toggle}));
  // The state has flipped by the time the handler runs: the first click sees true, the second
  // false.
  EXPECT_EQ(recorder.checkedAtClick, (std::vector<bool>{true, false}));

  // Tools outside the program read the state as from any check button.
  ui.setChecked(toggle, true);
  // The toggle answers BM_GETCHECK like a standard check box.
  EXPECT_EQ(::SendMessageW(button, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(ui.checked(toggle));
  // A plain button stays unchecked and clicks without toggling.
  ::SendMessageW(handle(id, "按钮1"), BM_CLICK, 0, 0);
  EXPECT_EQ(recorder.clicks.back(), ref(id, "按钮1"));
  EXPECT_FALSE(ui.checked(ref(id, "按钮1")));
}

TEST_F(Win32UiToolkitTest, CopiesRaiseTheTemplatesEventsWithTheirOwnRef) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const ControlRef original = ref(id, "模板按钮");
  const ControlRef first = ui.copyControl(original);
  const ControlRef second = ui.copyControl(original);
  const int designCount = static_cast<int>(design.controls.size());
  // Copies get ids after the design's controls: count + 1, then count + 2.
  EXPECT_EQ(first, (ControlRef{id, designCount + 1}));
  EXPECT_EQ(second, (ControlRef{id, designCount + 2}));

  const HWND copy = ui.controlHandle(first);
  ASSERT_NE(copy, nullptr);
  // The copy's window id matches its ref's index, as design controls' ids do.
  EXPECT_EQ(::GetDlgCtrlID(copy), designCount + 1);
  EXPECT_EQ(::GetParent(copy), handle(id, "画板1"));
  EXPECT_EQ(textOf(copy), u"模板");
  EXPECT_EQ(ui.controlName(first), "模板按钮"_gbk);
  EXPECT_FALSE(ui.visible(first));  // as hidden as its template

  ui.setText(first, "后一单双"_gbk);
  ui.setBounds(first, Rect{70, 5, 60, 24});
  ui.setVisible(first, true);
  EXPECT_EQ(textOf(copy), u"后一单双");
  EXPECT_EQ(ui.bounds(first).left, 70);
  ::SendMessageW(copy, BM_CLICK, 0, 0);
  EXPECT_EQ(recorder.clicks, std::vector<ControlRef>{first});
  // The copy toggles on its own: it was checked at its click while the template stays unchecked.
  EXPECT_EQ(recorder.checkedAtClick, std::vector<bool>{true});
  EXPECT_FALSE(ui.checked(original));

  ui.destroyControl(first);
  EXPECT_FALSE(::IsWindow(copy));
  EXPECT_EQ(ui.controlHandle(first), nullptr);
  // After destruction the ref answers with no handle and an empty name.
  EXPECT_EQ(ui.controlName(first), "");
  // Ids are not reused, and design controls cannot be destroyed this way.
  EXPECT_EQ(ui.copyControl(original).control, designCount + 3);
  ui.destroyControl(original);
  // The design control survives destroyControl.
  EXPECT_NE(ui.controlHandle(original), nullptr);
}

TEST_F(Win32UiToolkitTest, TypedCharactersPassTheHandlerWhichMayReplaceOrDiscardThem) {
  Recorder recorder;
  // Drops 'x' and turns 'a' into 'b', so "axcx中" arrives as "bc中".
  recorder.onChar = [](std::uint32_t& character) {
    if (character == 'x') return false;
    if (character == 'a') character = 'b';
    return true;
  };
  const WindowId id = load(recorder);
  const HWND edit = handle(id, "编辑框1");
  // lParam 1 is a repeat count of one keystroke.
  for (wchar_t character : std::wstring(L"axcx中")) ::SendMessageW(edit, WM_CHAR, character, 1);
  EXPECT_EQ(textOf(edit), u"bc中");

  ui.setText(ref(id, "编辑框1"), "第一行\r\n第二行"_gbk);
  EXPECT_EQ(ui.text(ref(id, "编辑框1")), "第一行\r\n第二行"_gbk);
  ui.moveCaretToEnd(ref(id, "编辑框1"));
  DWORD start = 0, end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The end lies after 3 + 2 + 3 = 8 UTF-16 units: three characters, CR LF, three characters.
  EXPECT_EQ(start, 8u);
  EXPECT_EQ(end, 8u);
}

TEST_F(Win32UiToolkitTest, NumberBoxesTakeDigitsUpToTheLimitAndProgressBarsStayInRange) {
  Recorder recorder;
  int charsHeard = 0;
  recorder.onChar = [&](std::uint32_t&) {
    ++charsHeard;
    return true;
  };
  recorder.ui = &ui;
  const WindowId id = ui.loadWindow(updaterWindowDesign(), recorder);
  ASSERT_NE(id, 0);

  const ControlRef box = ref(id, "编辑框_速度限制");
  const HWND boxHandle = ui.controlHandle(box);
  EXPECT_EQ(classOf(boxHandle), u"Edit");
  const auto boxStyle = ::GetWindowLongPtrW(boxHandle, GWL_STYLE);
  EXPECT_NE(boxStyle & ES_NUMBER, 0);
  EXPECT_EQ(boxStyle & ES_MULTILINE, 0);
  // The box takes at most 7 characters.
  EXPECT_EQ(::SendMessageW(boxHandle, EM_GETLIMITTEXT, 0, 0), 7);
  ui.moveCaretToEnd(box);
  // Going by the result, the box starts with "0": the digits 1 to 6 fill it to the limit, while
  // 'x' and then 7, 8, 9 are refused.
  for (wchar_t character : std::wstring(L"1x23456789")) ::SendMessageW(boxHandle, WM_CHAR, character, 1);
  EXPECT_EQ(ui.text(box), "0123456");
  // The handler heard all 10 characters, refused ones included, so it runs before the box filters
  // them.
  EXPECT_EQ(charsHeard, 10);

  const ControlRef bar = ref(id, "进度条_下载");
  const HWND barHandle = ui.controlHandle(bar);
  EXPECT_EQ(classOf(barHandle), u"msctls_progress32");
  EXPECT_NE(::GetWindowLongPtrW(barHandle, GWL_STYLE) & PBS_SMOOTH, 0);
  // With FALSE, PBM_GETRANGE returns the upper bound, 1000.
  EXPECT_EQ(::SendMessageW(barHandle, PBM_GETRANGE, FALSE, 0), 1000);
  const struct {
    int set;
    int shown;
  } cases[] = {{250, 250}, {1000, 1000}, {1500, 1000}, {-1, 0}};
  for (const auto& c : cases) {
    ui.setProgress(bar, c.set);
    EXPECT_EQ(::SendMessageW(barHandle, PBM_GETPOS, 0, 0), c.shown) << c.set;
  }
  // The toolkit draws its push buttons itself.
  EXPECT_EQ(::GetWindowLongPtrW(handle(id, "按钮_暂停"), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
}

TEST_F(Win32UiToolkitTest, ListRowsInsertedAtTheTopKeepTheNewestFirst) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const ControlRef list = ref(id, "列表1");
  for (const char* issue : {"20240601-001", "20240601-002", "20240601-003"})
    ui.insertListRow(list, 1, {issue, "1,5,6"});
  // Row 99 lies past the end, so the row is appended as row 4; the third value has no column and
  // is dropped.
  ui.insertListRow(list, 99, {"最后"_gbk, "6,6,6", "ignored"});

  ASSERT_EQ(ui.listRowCount(list), 4);
  EXPECT_EQ(ui.listCell(list, 1, 1), "20240601-003");
  EXPECT_EQ(ui.listCell(list, 3, 1), "20240601-001");
  EXPECT_EQ(ui.listCell(list, 1, 2), "1,5,6");
  EXPECT_EQ(ui.listCell(list, 4, 1), "最后"_gbk);
  EXPECT_EQ(ui.listCell(list, 4, 2), "6,6,6");
  // A row past the end, a column past the last or row 0 each read as empty.
  EXPECT_EQ(ui.listCell(list, 5, 1), "");
  EXPECT_EQ(ui.listCell(list, 1, 3), "");
  EXPECT_EQ(ui.listCell(list, 0, 1), "");

  ui.clearListRows(list);
  EXPECT_EQ(ui.listRowCount(list), 0);
}

TEST_F(Win32UiToolkitTest, CheckListItemsKeepTextValueAndTickInOrder) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const ControlRef list = ref(id, "选择列表1");
  // Wider than 32 bits, to show that the whole 64-bit value is kept.
  const std::int64_t bigValue = 0x12345678ABCDLL;
  // addCheckItem returns 1-based indexes in order of addition.
  EXPECT_EQ(ui.addCheckItem(list, "群一"_gbk, 11), 1);
  EXPECT_EQ(ui.addCheckItem(list, "群二"_gbk, bigValue), 2);
  EXPECT_EQ(ui.addCheckItem(list, "群三"_gbk, 33), 3);
  ui.setCheckItemTicked(list, 2, true);
  // Ticking an item does not make it current; 0 means no current item.
  EXPECT_EQ(ui.currentCheckItem(list), 0);

  // Removing item 1 shifts the rest up: 群二 becomes 1 and keeps its value and tick.
  ui.removeCheckItem(list, 1);
  ASSERT_EQ(ui.checkItemCount(list), 2);
  EXPECT_EQ(ui.checkItemText(list, 1), "群二"_gbk);
  EXPECT_EQ(ui.checkItemValue(list, 1), bigValue);
  EXPECT_TRUE(ui.checkItemTicked(list, 1));
  EXPECT_FALSE(ui.checkItemTicked(list, 2));
  EXPECT_EQ(ui.checkItemValue(list, 2), 33);

  ui.setCheckItemText(list, 2, "群三（改）"_gbk);
  EXPECT_EQ(ui.checkItemText(list, 2), "群三（改）"_gbk);
  ui.setCheckItemTicked(list, 1, false);
  EXPECT_FALSE(ui.checkItemTicked(list, 1));

  // The user selects the second item: it becomes the current one.
  LVITEMW select{};
  select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  select.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(ui.controlHandle(list), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
  EXPECT_EQ(ui.currentCheckItem(list), 2);
  // Indexes outside the list change nothing.
  ui.removeCheckItem(list, 3);
  EXPECT_EQ(ui.checkItemCount(list), 2);
  EXPECT_EQ(ui.checkItemText(list, 0), "");
}

TEST_F(Win32UiToolkitTest, CheckListItemsHoldTextsGbkLacks) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const ControlRef list = ref(id, "选择列表1");
  // The emoji are surrogate pairs that GBK has no code for; the 16-bit calls keep them whole.
  EXPECT_EQ(ui.addCheckItem16(list, u"彩票群\U0001F600", 11), 1);
  EXPECT_EQ(ui.addCheckItem(list, "群二"_gbk, 22), 2);
  EXPECT_EQ(ui.checkItemText16(list, 1), u"彩票群\U0001F600");
  EXPECT_EQ(ui.checkItemText16(list, 2), u"群二");
  ui.setCheckItemText16(list, 2, u"彩票群\U0001F3B2");
  EXPECT_EQ(ui.checkItemText16(list, 2), u"彩票群\U0001F3B2");
  // Changing an item's text leaves its value alone.
  EXPECT_EQ(ui.checkItemValue(list, 2), 22);
  // An index past the end reads as empty text.
  EXPECT_EQ(ui.checkItemText16(list, 3), u"");
}

TEST_F(Win32UiToolkitTest, ScrollPositionsAreClampedAndRaiseScrolled) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const ControlRef bar = ref(id, "滚动条1");
  ui.setScrollMaximum(bar, 50);

  // Positions are clamped to 0..maximum: 80 gives 50, -5 gives 0.
  ui.setScrollPosition(bar, 80);
  EXPECT_EQ(ui.scrollPosition(bar), 50);
  ui.setScrollPosition(bar, -5);
  EXPECT_EQ(ui.scrollPosition(bar), 0);
  // The program relies on the event even when the position stays.
  ui.setScrollPosition(bar, 0);
  // Three sets raise three scrolled events, including the one that left the position at 0.
  EXPECT_EQ(recorder.scrolls.size(), 3u);

  // The user's arrows move by a line; a move that changes nothing raises nothing.
  const HWND canvas = handle(id, "画板1");
  const HWND barHandle = ui.controlHandle(bar);
  recorder.scrolls.clear();
  ::SendMessageW(canvas, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(barHandle));
  // A line down moves by 15 here.
  EXPECT_EQ(ui.scrollPosition(bar), 15);
  ::SendMessageW(canvas, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(barHandle));
  EXPECT_EQ(ui.scrollPosition(bar), 50);
  ::SendMessageW(canvas, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(barHandle));
  // The last line down, already at the bottom, raised nothing: only two events after the clear.
  EXPECT_EQ(recorder.scrolls, (std::vector<ControlRef>{bar, bar}));

  // A shorter range moves the position with it.
  ui.setScrollMaximum(bar, 20);
  // Shrinking the range pulls the position from 50 to 20 and raises one scrolled event.
  EXPECT_EQ(ui.scrollPosition(bar), 20);
  EXPECT_EQ(recorder.scrolls.size(), 3u);
}

TEST_F(Win32UiToolkitTest, TheWheelReachesTheControlUnderTheMouse) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const ControlRef copy = ui.copyControl(ref(id, "模板按钮"));
  ui.setVisible(copy, true);
  const HWND window = ui.windowHandle(id);
  // Sends the wheel to the main window with a screen point offset from the control's top-left
  // corner, as WM_MOUSEWHEEL carries screen coordinates.
  const auto wheelAt = [&](HWND over, int dx, int dy, short delta) {
    RECT place;
    ::GetWindowRect(over, &place);
    ::SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(place.left + dx, place.top + dy));
  };

  wheelAt(ui.controlHandle(copy), 5, 5, WHEEL_DELTA);
  wheelAt(handle(id, "画板1"), 100, 100, -2 * WHEEL_DELTA);
  wheelAt(handle(id, "按钮1"), 5, 5, WHEEL_DELTA / 2);  // half a step: kept for the next turn
  wheelAt(handle(id, "按钮1"), 5, 5, WHEEL_DELTA / 2);
  wheelAt(window, 100, 270, WHEEL_DELTA);  // over no control

  using Wheel = std::pair<ControlRef, int>;
  // Steps are delta / WHEEL_DELTA: 120 gives 1 and -240 gives -2; two half deltas together make
  // one step; the turn over no control raises nothing.
  EXPECT_EQ(recorder.wheels, (std::vector<Wheel>{{copy, 1}, {ref(id, "画板1"), -2}, {ref(id, "按钮1"), 1}}));

  // From the queue the wheel goes to the control under the mouse, not to the one with the
  // keyboard focus (which would scroll itself and keep it).
  recorder.wheels.clear();
  ::SetFocus(handle(id, "编辑框1"));
  RECT place;
  ::GetWindowRect(ui.controlHandle(copy), &place);
  ::PostMessageW(handle(id, "编辑框1"), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
                 MAKELPARAM(place.left + 5, place.top + 5));
  // Pumping takes the queued wheel away from the focused edit and hands it to the copy under the
  // point.
  ui.pumpPendingEvents();
  EXPECT_EQ(recorder.wheels, (std::vector<Wheel>{{copy, -1}}));
}

TEST_F(Win32UiToolkitTest, TasksPostedFromAnotherThreadRunOnTheWindowsThreadInOrder) {
  Recorder recorder;
  load(recorder);
  const DWORD windowThread = ::GetCurrentThreadId();
  std::vector<int> ran;
  std::vector<DWORD> threads;
  std::thread poster([&] {
    for (int i = 1; i <= 3; ++i) {
      ui.postToUiThread([&ran, &threads, i] {
        ran.push_back(i);
        threads.push_back(::GetCurrentThreadId());
      });
    }
  });
  poster.join();
  // Tasks are queued and do not run before the message loop is pumped.
  EXPECT_TRUE(ran.empty()) << "a posted task waits for the message loop";
  // Run in posting order on the thread that pumps the loop, which is the one that created the
  // window.
  pumpUntil([&] { return ran.size() == 3; }, 3000);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  for (DWORD thread : threads) EXPECT_EQ(thread, windowThread);
}

TEST_F(Win32UiToolkitTest, TimersTickWhileRunningAndStopAtPeriodZero) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const ControlRef timer = ref(id, "时钟1");
  // The period is in milliseconds; ticks arrive only while messages are pumped.
  ui.setTimerPeriod(timer, 20);
  EXPECT_EQ(ui.timerPeriod(timer), 20);
  pumpUntil([&] { return recorder.ticks >= 3; }, 3000);
  EXPECT_GE(recorder.ticks, 3);

  ui.setTimerPeriod(timer, 0);
  EXPECT_EQ(ui.timerPeriod(timer), 0);
  const int ticksAtStop = recorder.ticks;
  // done never holds, so this pumps the full 150 ms, enough for several 20 ms ticks had the timer
  // still run.
  pumpUntil([] { return false; }, 150);
  EXPECT_EQ(recorder.ticks, ticksAtStop);
}

TEST_F(Win32UiToolkitTest, ComboItemsAreSelectedByIndexAndOutsideIndexesSelectNone) {
  Recorder recorder;
  const WindowId id = load(recorder);
  const ControlRef combo = ref(id, "组合框1");
  // Indexes are zero-based: 2 is the third item, "3".
  ui.selectComboItem(combo, 2);
  EXPECT_EQ(ui.selectedComboItem(combo), 2);
  EXPECT_EQ(ui.text(combo), "3");
  // With three items, index 3 clears the selection: -1 and empty text.
  ui.selectComboItem(combo, 3);
  EXPECT_EQ(ui.selectedComboItem(combo), -1);
  EXPECT_EQ(ui.text(combo), "");
  // Setting the text to an item's text selects that item.
  ui.setText(combo, "2");
  EXPECT_EQ(ui.selectedComboItem(combo), 1);
}

TEST_F(Win32UiToolkitTest, LabelsCanvasesAndBalloonsShowWhatTheProgramSets) {
  Recorder recorder;
  const WindowId id = load(recorder);
  ui.setText(ref(id, "透明标签1"), "当前期号:20240601-042"_gbk);
  EXPECT_EQ(textOf(handle(id, "透明标签1")), u"当前期号:20240601-042");
  EXPECT_EQ(ui.text(ref(id, "透明标签1")), "当前期号:20240601-042"_gbk);

  const ControlRef canvas = ref(id, "画板1");
  ui.setBackgroundColour(canvas, 255, 255, 255);
  // Rect is left, top, width, height, read back unchanged by bounds.
  ui.setBounds(canvas, Rect{10, 80, 200, 139});
  const Rect moved = ui.bounds(canvas);
  EXPECT_EQ((std::vector<int>{moved.left, moved.top, moved.width, moved.height}), (std::vector<int>{10, 80, 200, 139}));
  ui.setVisible(ref(id, "标签1"), false);
  EXPECT_FALSE(::IsWindowVisible(handle(id, "标签1")));
  // The tag is a free string the control keeps.
  ui.setTag(ref(id, "按钮1"), "3,2");
  EXPECT_EQ(ui.tag(ref(id, "按钮1")), "3,2");

  const ControlRef tip = ref(id, "气球1");
  // The balloon shows the text at the given point and reads back as its text.
  ui.showBalloon(tip, "已复制到剪辑版"_gbk, 200, 200);
  EXPECT_EQ(ui.text(tip), "已复制到剪辑版"_gbk);
  EXPECT_TRUE(ui.visible(tip));
}

TEST_F(Win32UiToolkitTest, ACloseRequestAnsweredNoKeepsTheWindow) {
  Recorder recorder;
  // closeRequested answers no, so the first WM_CLOSE must leave the window alive.
  recorder.allowClose = false;
  const WindowId id = load(recorder);
  const HWND window = ui.windowHandle(id);

  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(recorder.closeRequests, 1);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_TRUE(ui.windowExists(id));
  EXPECT_EQ(recorder.destroyedCount, 0);

  recorder.allowClose = true;
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_FALSE(ui.windowExists(id));
  EXPECT_EQ(recorder.destroyedCount, 1);
}

TEST_F(Win32UiToolkitTest, DestroyingFromTheProgramRaisesDestroyedOnceAndNoCloseRequest) {
  int textSeenWhileDestroyed = -1;
  struct Destroyed : Recorder {
    // Set only after loadWindow, since it needs the window's id.
    std::function<void()> whileDestroyed;
    void destroyed(WindowId id) override {
      Recorder::destroyed(id);
      if (whileDestroyed) whileDestroyed();
    }
  } handlers;
  handlers.ui = &ui;
  design = testDesign();
  const WindowId id = ui.loadWindow(design, handlers);
  handlers.whileDestroyed = [&] {
    // Controls still answer, and destroying again from inside does nothing more.
    textSeenWhileDestroyed = ui.text(ref(id, "标签1")) == "你好"_gbk;
    ui.destroyWindow(id);
  };

  ui.destroyWindow(id);
  // A second destroy of a window already gone does nothing.
  ui.destroyWindow(id);
  EXPECT_EQ(handlers.destroyedCount, 1);
  // Destroying from the program never asks closeRequested.
  EXPECT_EQ(handlers.closeRequests, 0);
  EXPECT_EQ(textSeenWhileDestroyed, 1);
  EXPECT_FALSE(ui.windowExists(id));
}

TEST_F(Win32UiToolkitTest, AHandlerMayDestroyItsOwnWindowInsideAnEvent) {
  Recorder recorder;
  WindowId id = 0;
  // The handler destroys the window while its own click event is still being raised.
  recorder.onClick = [&](ControlRef) { ui.destroyWindow(id); };
  recorder.onChar = [&](std::uint32_t&) {
    ui.destroyWindow(id);
    return true;
  };
  id = load(recorder);
  ::SendMessageW(handle(id, "按钮1"), BM_CLICK, 0, 0);
  EXPECT_FALSE(ui.windowExists(id));
  EXPECT_EQ(recorder.destroyedCount, 1);

  Recorder typing;
  typing.onChar = [&](std::uint32_t&) {
    ui.destroyWindow(id);
    return true;
  };
  id = load(typing);
  ::SendMessageW(handle(id, "编辑框1"), WM_CHAR, 'a', 1);
  EXPECT_FALSE(ui.windowExists(id));
  EXPECT_EQ(typing.destroyedCount, 1);

  Recorder creating;
  // Destroys the window inside created, before loadWindow has returned its id.
  creating.onCreated = [&](WindowId created) { ui.destroyWindow(created); };
  id = load(creating);
  EXPECT_FALSE(ui.windowExists(id));
  EXPECT_EQ(creating.destroyedCount, 1);
}

TEST_F(Win32UiToolkitTest, FirstActivationIsReportedOncePerWindowAfterLoading) {
  Recorder first, second;
  bool activatedDuringCreated = false;
  first.onCreated = [&](WindowId id) {
    // Activation during created is not reported as the first activation.
    ui.activateWindow(id);
    activatedDuringCreated = first.firstActivatedCount != 0;
  };
  const HWND one = ui.windowHandle(load(first));
  const HWND two = ui.windowHandle(load(second));
  ::SetActiveWindow(one);
  ::SetActiveWindow(two);
  ::SetActiveWindow(one);
  // Pumping delivers the first activations; activating window one again raises nothing more.
  ui.pumpPendingEvents();

  EXPECT_FALSE(activatedDuringCreated);
  EXPECT_EQ(first.firstActivatedCount, 1);
  EXPECT_EQ(second.firstActivatedCount, 1);
}

TEST_F(Win32UiToolkitTest, TheMessageLoopEndsWhenTheLastWindowIsGone) {
  Recorder recorder;
  const WindowId id = load(recorder);
  ::PostMessageW(ui.windowHandle(id), WM_CLOSE, 0, 0);

  // Returns only because closing the last window ends the loop.
  ui.runMessageLoop();

  EXPECT_EQ(recorder.closeRequests, 1);
  EXPECT_EQ(recorder.destroyedCount, 1);
}

TEST_F(Win32UiToolkitTest, PumpingRunsWaitingEventsAndLeavesAQuitToTheLoop) {
  Recorder recorder;
  recorder.allowClose = false;
  const HWND window = ui.windowHandle(load(recorder));
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  ::PostQuitMessage(7);

  // Pumping runs the waiting WM_CLOSE but leaves WM_QUIT queued with its exit code of 7.
  ui.pumpPendingEvents();

  EXPECT_EQ(recorder.closeRequests, 1);
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(Win32UiToolkitTest, ClosingTheToolkitRunsNoHandlers) {
  Recorder recorder;
  {
    // This toolkit is destroyed at the end of the block with its window still open.
    Win32UiToolkit own{::GetModuleHandleW(nullptr)};
    const WindowDesign local = testDesign();
    own.loadWindow(local, recorder);
  }
  // Tearing down the toolkit destroyed its window without calling destroyed.
  EXPECT_EQ(recorder.destroyedCount, 0);
}

}  // namespace
}  // namespace k3
