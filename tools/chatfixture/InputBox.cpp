/*
 * Runs the input box window: windowProc finds the InputBox through the window's user data and
 * hands it keys, characters and paints, and each handler edits the ChatInput, writes one log line
 * and calls changed() to repaint. The box is allocated before its window with a null handle,
 * attached in WM_NCCREATE and deleted in WM_NCDESTROY, so it lives exactly as long as the window.
 * A typing key comes as WM_KEYDOWN and then WM_CHAR; onKeyDown leaves such keys to onChar, so each
 * key is logged once.
 */
#include "tools/chatfixture/InputBox.h"

#include <cstdio>

#include "tools/chatfixture/ClipboardContent.h"
#include "tools/chatfixture/EventLog.h"

namespace chatfixture {
namespace {

constexpr wchar_t kClassName[] = L"ChatFixtureInputBox";
constexpr wchar_t kHint[] = L"Type or paste (Ctrl+V) here; Enter sends.";
constexpr int kMargin = 6;

// The high bit of GetKeyState, seen here as a negative value, tells whether Control was down when
// the current message was posted, not at this instant.
bool controlDown() { return ::GetKeyState(VK_CONTROL) < 0; }

std::string keyName(UINT key) {
  switch (key) {
    case VK_RETURN:
      return "Enter";
    case VK_BACK:
      return "Backspace";
    case VK_TAB:
      return "Tab";
    case VK_ESCAPE:
      return "Escape";
    case VK_DELETE:
      return "Delete";
    case VK_INSERT:
      return "Insert";
    case VK_LEFT:
      return "Left";
    case VK_RIGHT:
      return "Right";
    case VK_UP:
      return "Up";
    case VK_DOWN:
      return "Down";
    case VK_HOME:
      return "Home";
    case VK_END:
      return "End";
    case VK_SPACE:
      return "Space";
    default:
      break;
  }
  // Letters and digits have virtual-key codes equal to their upper-case ASCII codes, so they name
  // themselves; any other code is written as, for example, VK112 for code 112.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  char name[16];
  std::snprintf(name, sizeof(name), "VK%u", key);
  return name;
}

bool isModifier(UINT key) {
  return key == VK_CONTROL || key == VK_SHIFT || key == VK_MENU || key == VK_LCONTROL || key == VK_RCONTROL ||
         key == VK_LSHIFT || key == VK_RSHIFT || key == VK_LWIN || key == VK_RWIN || key == VK_CAPITAL;
}

}  // namespace

bool InputBox::registerClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &InputBox::windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
  windowClass.lpszClassName = kClassName;
  return ::RegisterClassExW(&windowClass) != 0;
}

HWND InputBox::create(HWND parent, HFONT font, EventLog& log, SentHandler onSent, int pasteDelayMs) {
  // The box starts without a window handle; windowProc sets window_ when WM_NCCREATE brings this
  // pointer in lpCreateParams.
  auto* box = new InputBox(nullptr, font, log, std::move(onSent), pasteDelayMs);
  const HWND window = ::CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0,
                                        0, parent, nullptr, ::GetModuleHandleW(nullptr), box);
  // Without a window no WM_NCDESTROY comes to free the box.
  if (!window) delete box;
  return window;
}

LRESULT CALLBACK InputBox::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message that carries lpCreateParams; storing the pointer here lets
  // later messages, WM_CREATE included, find the box, while any message before it sees null user
  // data and gets default handling.
  if (message == WM_NCCREATE) {
    auto* box = static_cast<InputBox*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    box->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  auto* box = reinterpret_cast<InputBox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!box) return ::DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      // Asking for all keys and characters keeps a dialog-style parent from taking Enter, Tab or
      // Escape for itself.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      box->onKeyDown(static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      box->onChar(static_cast<wchar_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ::InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      box->onPaint();
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete box;
      return ::DefWindowProcW(window, message, wParam, lParam);
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

void InputBox::onKeyDown(UINT key) {
  // A modifier pressed alone logs nothing; it only changes how the next key is read.
  if (isModifier(key)) return;
  const bool control = controlDown();
  // Enter is tested before the Ctrl combinations, so Ctrl+Enter sends as well.
  if (key == VK_RETURN) {
    send(control);
    return;
  }
  if (control && key == 'V') {
    paste();
    return;
  }
  if (control && key == 'A') {
    input_.selectAll();
    log_->write("key Ctrl+A");
    changed();
    return;
  }
  if (key == VK_BACK) {
    input_.backspace();
    log_->write("key Backspace");
    changed();
    return;
  }
  // Keys that type a character are logged with the character (WM_CHAR).
  if (!control && ::MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) != 0) return;
  // A character key reaches this point only with Control held, when it types no printable
  // character, so it is logged by name, e.g. Ctrl+C as "key Ctrl+C".
  log_->write("key " + std::string(control ? "Ctrl+" : "") + keyName(key));
  if (input_.allSelected()) {
    // Moving the caret ends the selection.
    input_.clearSelection();
    changed();
  }
}

void InputBox::onChar(wchar_t character) {
  // Control characters come from the keys handled above (Enter, Backspace, Ctrl+letters).
  if (character < L' ' || character == 0x7F || controlDown()) return;
  // A character above U+FFFF arrives as two WM_CHAR messages: the high half is held, and only a
  // following low half completes it; a low half with no held high half is dropped.
  if (character >= 0xD800 && character <= 0xDBFF) {
    highSurrogate_ = character;
    return;
  }
  std::wstring typed;
  if (character >= 0xDC00 && character <= 0xDFFF) {
    if (!highSurrogate_) return;
    typed = {highSurrogate_, character};
  } else {
    typed = {character};
  }
  highSurrogate_ = 0;
  const std::string utf8 = toUtf8(typed);
  input_.insertText(utf8);
  log_->write("type " + escapeLogText(utf8));
  changed();
}

void InputBox::paste() {
  // The whole program is busy meanwhile: the keys that follow wait in the queue.
  if (pasteDelayMs_ > 0) ::Sleep(static_cast<DWORD>(pasteDelayMs_));
  const std::optional<ClipboardContent> content = readClipboardForPaste(window_);
  if (!content) {
    log_->write("paste failed: the clipboard stays busy");
    return;
  }
  switch (content->kind) {
    case ClipboardContent::Kind::text: {
      const std::string utf8 = toUtf8(content->text);
      input_.insertText(utf8);
      log_->write("paste text " + escapeLogText(utf8));
      break;
    }
    case ClipboardContent::Kind::picture:
      input_.insertPicture(content->width, content->height);
      log_->write("paste picture " + std::to_string(content->width) + 'x' + std::to_string(content->height));
      break;
    // An empty clipboard leaves the content as it was, so this case returns without a repaint.
    case ClipboardContent::Kind::nothing:
      log_->write("paste nothing");
      return;
  }
  changed();
}

void InputBox::send(bool withControl) {
  const std::optional<std::string> message = input_.send();
  if (!message) {
    // An empty box sends nothing, as a messenger does.
    log_->write(withControl ? "key Ctrl+Enter" : "key Enter");
    return;
  }
  // The whole message is escaped, so a message with line breaks still takes one log line; the box
  // repaints empty before onSent_ gets the text.
  log_->write("send " + escapeLogText(*message));
  changed();
  if (onSent_) onSent_(*message);
}

void InputBox::changed() { ::InvalidateRect(window_, nullptr, TRUE); }

void InputBox::onPaint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window_, &paint);
  RECT client;
  ::GetClientRect(window_, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  const HGDIOBJ oldFont = ::SelectObject(dc, font_);
  ::SetBkMode(dc, TRANSPARENT);
  RECT area = {client.left + kMargin, client.top + kMargin, client.right - kMargin, client.bottom - kMargin};
  constexpr UINT kFormat = DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
  if (input_.empty()) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    ::DrawTextW(dc, kHint, -1, &area, kFormat);
  } else {
    // A box with a caret shows where the next character goes; "▏" stands in for one.
    const std::wstring text = toWide(input_.content()) + (::GetFocus() == window_ ? L"\u258F" : L"");
    RECT measured = area;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, kFormat | DT_CALCRECT);
    // The last lines stay in view, as in a box that scrolls with the caret.
    const int overflow = (measured.bottom - measured.top) - (area.bottom - area.top);
    RECT shown = area;
    if (overflow > 0) shown.top -= overflow;
    if (input_.allSelected()) {
      RECT selection = shown;
      // The highlight covers the bounding rectangle of all the measured text, not each line's own
      // width.
      selection.right = selection.left + (measured.right - measured.left);
      selection.bottom = selection.top + (measured.bottom - measured.top);
      ::FillRect(dc, &selection, ::GetSysColorBrush(COLOR_HIGHLIGHT));
      ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    }
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shown, kFormat);
  }
  ::SelectObject(dc, oldFont);
  ::EndPaint(window_, &paint);
}

}  // namespace chatfixture
