#pragma once
// The chat window's input box: a child window of its own class that takes the keyboard focus
// and handles the keys itself, as a messenger's box does: Ctrl+V pastes text or a picture,
// Ctrl+A selects everything, Backspace deletes, Enter and Ctrl+Enter send.  Every key it gets
// is written to the log: pastes and sends with their content, other keys by name, typed
// characters as typed.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "tools/chatfixture/ChatInput.h"

namespace chatfixture {

class EventLog;

class InputBox {
 public:
  // Called with each sent message (UTF-8).
  using SentHandler = std::function<void(const std::string&)>;

  static bool registerClass(HINSTANCE instance);
  // Null when the window cannot be created.  The box lives as long as its window.  A paste
  // reads the clipboard only `pasteDelayMs` after Ctrl+V, as a busy messenger does.
  static HWND create(HWND parent, HFONT font, EventLog& log, SentHandler onSent, int pasteDelayMs = 0);

 private:
  InputBox(HWND window, HFONT font, EventLog& log, SentHandler onSent, int pasteDelayMs)
      : window_(window), font_(font), log_(&log), onSent_(std::move(onSent)), pasteDelayMs_(pasteDelayMs) {}
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void onKeyDown(UINT key);
  void onChar(wchar_t character);
  void onPaint();
  void paste();
  void send(bool withControl);
  void changed();

  HWND window_;
  HFONT font_;
  EventLog* log_;
  SentHandler onSent_;
  int pasteDelayMs_;
  ChatInput input_;
  // The first half of a character outside the basic plane, until its second half arrives.
  wchar_t highSurrogate_ = 0;
};

}  // namespace chatfixture
