#pragma once
// The window system on Windows: top-level windows and standard controls built from window
// designs, one window procedure that turns their messages into the handlers' events, and
// the message loop.  Each window is laid out at the DPI of its monitor (DisplayScale): the
// program speaks in design pixels, and every place and size goes through the scaling door
// here, when a window is built, when the program moves a control, and when the window moves
// to a monitor of another DPI.  Every child control's control id is its design index (copies follow),
// and its window text is its caption, so tools outside the program can find and read it.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/UiToolkit.h"
#include "platform/win32/ui/Win32Fonts.h"

namespace k3 {

struct Win32Window;
struct Win32Control;
struct ControlPlace;

class Win32UiToolkit : public UiToolkit {
 public:
  explicit Win32UiToolkit(HINSTANCE instance);
  ~Win32UiToolkit() override;
  Win32UiToolkit(const Win32UiToolkit&) = delete;
  Win32UiToolkit& operator=(const Win32UiToolkit&) = delete;

  // --- windows (Win32UiToolkit.cpp)
  WindowId loadWindow(const WindowDesign& design, WindowHandlers& handlers) override;
  bool windowExists(WindowId window) const override;
  void destroyWindow(WindowId window) override;
  void setWindowVisible(WindowId window, bool visible) override;
  bool windowVisible(WindowId window) const override;
  void activateWindow(WindowId window) override;
  void minimizeWindow(WindowId window) override;
  void setWindowCaption(WindowId window, const std::string& caption) override;
  Rect windowRect(WindowId window) const override;
  // Returns when the last window is gone or a quit message arrives.
  void runMessageLoop() override;
  void pumpPendingEvents() override;
  void postToUiThread(std::function<void()> task) override;

  // --- every control (Win32ControlOps.cpp)
  ControlRef control(WindowId window, const std::string& name) const override;
  std::string controlName(ControlRef control) const override;
  std::string text(ControlRef control) const override;
  void setText(ControlRef control, const std::string& text) override;
  Rect bounds(ControlRef control) const override;
  void setBounds(ControlRef control, const Rect& bounds) override;
  bool visible(ControlRef control) const override;
  void setVisible(ControlRef control, bool visible) override;
  void setEnabled(ControlRef control, bool enabled) override;
  std::string tag(ControlRef control) const override;
  void setTag(ControlRef control, const std::string& tag) override;
  void setBackgroundColour(ControlRef control, int red, int green, int blue) override;
  ControlRef copyControl(ControlRef templateControl) override;
  void destroyControl(ControlRef copy) override;

  // --- buttons, scroll bar, combo box, edit box, balloon, timers (Win32ControlOps.cpp) and the
  // web view (Win32ControlWebView.cpp)
  bool checked(ControlRef toggle) const override;
  void setChecked(ControlRef toggle, bool checked) override;
  void setScrollMaximum(ControlRef bar, int maximum) override;
  int scrollPosition(ControlRef bar) const override;
  void setScrollPosition(ControlRef bar, int position) override;
  void selectComboItem(ControlRef combo, int index) override;
  int selectedComboItem(ControlRef combo) const override;
  void moveCaretToEnd(ControlRef edit) override;

  void setProgress(ControlRef bar, int thousandths) override;
  void showBalloon(ControlRef tip, const std::string& text, int screenX, int screenY) override;
  void setTimerPeriod(ControlRef timer, int milliseconds) override;
  int timerPeriod(ControlRef timer) const override;
  void navigate(ControlRef view, const std::string& url) override;

  // --- list view and check list (Win32ListOps.cpp)
  void insertListRow(ControlRef list, int row, const std::vector<std::string>& cells) override;
  void clearListRows(ControlRef list) override;
  int listRowCount(ControlRef list) const override;
  std::string listCell(ControlRef list, int row, int column) const override;
  int addCheckItem(ControlRef list, const std::string& text, std::int64_t value) override;
  void removeCheckItem(ControlRef list, int index) override;
  int checkItemCount(ControlRef list) const override;
  std::string checkItemText(ControlRef list, int index) const override;
  void setCheckItemText(ControlRef list, int index, const std::string& text) override;
  std::int64_t checkItemValue(ControlRef list, int index) const override;
  bool checkItemTicked(ControlRef list, int index) const override;
  void setCheckItemTicked(ControlRef list, int index, bool ticked) override;
  int currentCheckItem(ControlRef list) const override;
  int addCheckItem16(ControlRef list, const std::u16string& text, std::int64_t value) override;
  std::u16string checkItemText16(ControlRef list, int index) const override;
  void setCheckItemText16(ControlRef list, int index, const std::u16string& text) override;

  // --- canvas drawing (Win32CanvasDrawing.cpp)
  void clearCanvas(ControlRef canvas) override;
  void drawCanvasLines(ControlRef canvas, const std::vector<std::string>& lines, int lineHeight) override;
  std::vector<std::uint8_t> canvasPicture(ControlRef canvas) const override;

  // The handle of a window or control that exists, null otherwise (tests, tools).
  HWND windowHandle(WindowId window) const;
  HWND controlHandle(ControlRef control) const;
  // The DPI the window is laid out at; 0 for no window.
  int windowDpi(WindowId window) const;

 private:
  friend class DispatchScope;
  friend struct Win32Window;

  // Records (Win32UiToolkit.cpp).
  Win32Window* liveWindow(WindowId id) const;
  Win32Control* liveControl(ControlRef ref) const;
  Win32Control* controlOf(HWND hwnd) const;
  Win32Control* buildControl(Win32Window& window, const ControlDesign& design, ControlId id, HWND parent);
  void forgetControl(Win32Window& window, ControlId id);
  void forgetWindow(Win32Window& window);
  void releaseGraveyard();
  void dispatch(MSG& message);
  // The fonts at a DPI, made the first time they are asked for.
  const Win32Fonts& fontsAt(int dpi) const;
  // The window laid out again at `dpi`, at `outer` on the screen (Win32Relayout.cpp).
  void relayout(Win32Window& window, int dpi, const RECT& outer);
  void placeControl(const Win32Window& window, Win32Control& control);
  // The web view's window (Win32ControlWebView.cpp); null when there is none.
  HWND createWebView(Win32Control& control, const ControlDesign& scaled, const ControlPlace& place);
  // True when a web view took a key message for its page.
  bool translateForWebView(MSG& message);
  // Calls `call(handlers)` unless the window is gone or the toolkit closes down.
  template <class Call>
  void raise(WindowId window, Call&& call);

  // The top-level window procedure (Win32WindowProc.cpp).
  LRESULT handleMessage(Win32Window& window, UINT message, WPARAM wParam, LPARAM lParam);
  void onCommand(HWND child, UINT code);
  void onScroll(HWND bar, UINT code);
  void onWheel(Win32Window& window, WPARAM wParam, LPARAM lParam);
  void onTimer(Win32Window& window, UINT_PTR timerId);
  LRESULT onControlColour(Win32Window& window, HDC dc, HWND child, UINT message, WPARAM wParam, LPARAM lParam);
  void onDrawItem(Win32Window& window, const DRAWITEMSTRUCT& item);
  HBRUSH backgroundBehind(Win32Window& window, HWND child, HDC dc) const;
  void scrollTo(Win32Control& bar, int position, bool always);

  // Subclasses of standard controls (Win32ControlSubclass.cpp).
  void subclass(Win32Control& control);
  static LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  static LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  // The window picker's drag (Win32WindowPicker.cpp).
  void subclassPicker(Win32Control& control);
  static LRESULT CALLBACK pickerProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND windowUnderMouse(POINT point) const;
  void onPickerMoved(HWND picker);
  void endPickerDrag(HWND picker);
  // Lays the red frame over the window; null hides it.
  void outline(HWND target);
  // The message-only window that the posted tasks arrive at.
  static LRESULT CALLBACK postedTaskProc(HWND, UINT, WPARAM, LPARAM);

  HINSTANCE instance_;
  HWND postedTasks_ = nullptr;
  mutable std::map<int, std::unique_ptr<Win32Fonts>> fonts_;
  WindowId lastId_ = 0;
  bool closingDown_ = false;
  int dispatchDepth_ = 0;
  std::map<WindowId, std::unique_ptr<Win32Window>> windows_;
  std::unordered_map<HWND, ControlRef> controlsByHandle_;
  // Records of windows and controls destroyed inside an event stay until the outermost
  // event returns: the code further up the stack may still hold them.
  std::vector<std::unique_ptr<Win32Window>> deadWindows_;
  std::vector<std::unique_ptr<Win32Control>> deadControls_;
  HWND pickOutline_ = nullptr;  // the frame over the window a picker points at, made at the first drag
  HWND outlined_ = nullptr;     // the window it frames while shown
};

}  // namespace k3
