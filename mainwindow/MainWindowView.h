#pragma once
// The writer of the main window's draw labels, history list, title and countdown timer.
#include <string>

#include "platform/ControlRef.h"

namespace k3 {

class UiToolkit;

class MainWindowView {
 public:
  static constexpr int kCountdownPeriodMs = 100;
  static constexpr int kDefaultFormulaPeriods = 3;

  explicit MainWindowView(UiToolkit& ui) : ui_(&ui) {}

  // The window it writes to, set when the window is created.
  void attach(WindowId window) { window_ = window; }
  WindowId window() const { return window_; }
  // The control of the window's design with that name.
  ControlRef control(const std::string& name) const;

  void setCountdownText(const std::string& text);
  // The new row is the top row.
  void addHistoryRow(const std::string& issue, const std::string& numbers);
  void clearHistoryRows();
  // The issue label, then the three dice from positions 1, 3 and 5 of "a,b,c" ("0" for a
  // character that is not a digit).
  void showDraw(const std::string& issueLabel, const std::string& numbers);
  void setTitle(const std::string& title);
  void setTimersStopped(bool stopped);
  // The plan length the combo box shows: 1, 2 or 3; the default 3 when it shows none.
  int formulaPeriods() const;

 private:
  UiToolkit* ui_;
  WindowId window_ = 0;
};

}  // namespace k3
