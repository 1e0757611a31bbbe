/*
 * Finds the program's windows from outside and maps their controls to design entries.
 * findProgramWindow picks top-level windows by caption and window class. It accepts a built-in
 * design only if the client size equals that design's size scaled at some DPI. The ProgramWindow
 * it returns carries the design and the id offset that controlByName and designName use to turn a
 * design index into a control id and back. programControls flattens the window's children and the
 * children of nested canvases into one list, ordered by id, which the lookup functions scan.
 */
#include "ProgramControls.h"

#include <algorithm>

#include "Console.h"
#include "TopLevelWindows.h"
#include "platform/DisplayScale.h"
#include "text/Gbk.h"

namespace uidriver {
namespace {

// The class names the program registers for its windows and canvases.
constexpr wchar_t kProgramWindowClass[] = L"K3TopLevelWindow";
constexpr wchar_t kCanvasClass[] = L"K3Canvas";
// The updater program's window, whose control ids start at 100.
constexpr wchar_t kUpdaterWindowClass[] = L"K3UpdaterWindow";
constexpr int kUpdaterFirstControlId = 100;

bool isCanvas(HWND window) { return className(window) == kCanvasClass; }

// The recursion goes only into canvases, so children of other controls are not collected; each
// canvas comes before its own children.
void collectControls(HWND parent, std::vector<HWND>& controls) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(child);
    if (isCanvas(child)) collectControls(child, controls);
  }
}

// The design at the scale the program laid the window out at: 100 % up to 500 %.
bool matchesDesign(HWND window, const k3::WindowDesign& design) {
  RECT client{};
  ::GetClientRect(window, &client);
  // Every DPI from the design DPI to five times it is tried, one step at a time, because the
  // client size alone does not say which scale the program used.
  for (int dpi = k3::kDesignDpi; dpi <= 5 * k3::kDesignDpi; ++dpi) {
    if (client.right == k3::scalePixels(design.width, dpi) && client.bottom == k3::scalePixels(design.height, dpi)) {
      return true;
    }
  }
  return false;
}

bool isDescendant(HWND control, HWND ancestor) {
  for (HWND parent = ::GetParent(control); parent; parent = ::GetParent(parent)) {
    if (parent == ancestor) return true;
  }
  return false;
}

}  // namespace

const k3::WindowDesign* builtInDesign(const std::wstring& designName) {
  if (designName == L"MainWindow") return &k3::mainWindowDesign();
  if (designName == L"SplashWindow") return &k3::splashWindowDesign();
  if (designName == L"GroupSendWindow") return &k3::groupSendWindowDesign();
  if (designName == L"UpdaterWindow") return &k3::updaterWindowDesign();
  return nullptr;
}

ProgramWindow findProgramWindow(const std::wstring& caption, const std::wstring& designName) {
  // An unknown design name returns an empty ProgramWindow rather than searching all designs.
  const k3::WindowDesign* wanted = designName.empty() ? nullptr : builtInDesign(designName);
  if (!designName.empty() && !wanted) return {};
  const std::vector<const k3::WindowDesign*> designs =
      wanted ? std::vector{wanted}
             : std::vector{&k3::mainWindowDesign(), &k3::splashWindowDesign(), &k3::groupSendWindowDesign()};
  const k3::WindowDesign& updater = k3::updaterWindowDesign();
  ProgramWindow hidden;
  // Hidden windows are included so that a hidden match can be returned when no visible one exists.
  for (HWND window : topLevelWindows(true)) {
    if (windowText(window) != caption) continue;
    const std::wstring windowClass = className(window);
    std::vector<ProgramWindow> candidates;
    if (windowClass == kProgramWindowClass) {
      for (const k3::WindowDesign* design : designs) {
        // The updater design is never matched against the program's own window class, even when it
        // is requested by name.
        if (design != &updater) candidates.push_back(ProgramWindow{window, design});
      }
    } else if (windowClass == kUpdaterWindowClass && (!wanted || wanted == &updater)) {
      candidates.push_back(ProgramWindow{window, &updater, kUpdaterFirstControlId});
    }
    for (const ProgramWindow& candidate : candidates) {
      if (!matchesDesign(window, *candidate.design)) continue;
      if (::IsWindowVisible(window)) return candidate;
      // Only the first hidden match is kept; a visible match found later still wins.
      if (!hidden.hwnd) hidden = candidate;
    }
  }
  return hidden;
}

std::vector<HWND> programControls(HWND window) {
  std::vector<HWND> controls;
  collectControls(window, controls);
  // Controls other than ours (the browser inside the web view) have no id of ours.
  std::erase_if(controls, [](HWND control) { return ::GetDlgCtrlID(control) <= 0; });
  // stable_sort keeps the collection order among controls that share an id.
  std::stable_sort(controls.begin(), controls.end(),
                   [](HWND a, HWND b) { return ::GetDlgCtrlID(a) < ::GetDlgCtrlID(b); });
  return controls;
}

HWND controlByName(const ProgramWindow& window, const std::wstring& name) {
  const int index = window.design->indexOf(k3::utf8ToGbk(toUtf8(name)));
  // indexOf gives 0 for an unknown name, so design indexes count from 1.
  if (index == 0) return nullptr;
  // Example: the updater's firstId is 100, so design index 1 is control id 100 and index 3 is id
  // 102.
  const int id = index + window.firstId - 1;
  for (HWND control : programControls(window.hwnd)) {
    if (::GetDlgCtrlID(control) == id) return control;
  }
  return nullptr;
}

HWND controlByCaption(const ProgramWindow& window, const std::wstring& caption, HWND within) {
  HWND hidden = nullptr;
  for (HWND control : programControls(window.hwnd)) {
    if (within && !isDescendant(control, within)) continue;
    if (windowText(control) != caption) continue;
    if (::IsWindowVisible(control)) return control;
    if (!hidden) hidden = control;
  }
  return hidden;
}

std::string designName(const ProgramWindow& window, HWND control) {
  // This is the inverse of controlByName. With firstId 100, id 103 gives index 4, the design's
  // fourth control. Ids beyond the design's controls, as template copies have, give "".
  const int index = ::GetDlgCtrlID(control) - window.firstId + 1;
  if (index < 1 || static_cast<std::size_t>(index) > window.design->controls.size()) return {};
  return k3::gbkToUtf8(window.design->controls[static_cast<std::size_t>(index) - 1].name);
}

}  // namespace uidriver
