#pragma once
// The driver's commands.  A command is one function in its own file and one row of the table
// in main.cpp.
#include <string>
#include <vector>

namespace uidriver {

class Arguments;

// Exit codes shared by every command.
constexpr int kOk = 0;
constexpr int kNotFound = 1;  // no such window or control, or the awaited state did not come
constexpr int kUsage = 2;

struct Command {
  std::wstring name;
  std::string usage;                  // the arguments after the name
  std::vector<std::wstring> options;  // "--name value"
  std::vector<std::wstring> flags;    // "--name"
  int (*run)(const Arguments& arguments);
};

int runWaitWindow(const Arguments& arguments);
int runClose(const Arguments& arguments);
int runList(const Arguments& arguments);
int runControls(const Arguments& arguments);
int runPlaces(const Arguments& arguments);
int runText(const Arguments& arguments);
int runWaitText(const Arguments& arguments);
int runClick(const Arguments& arguments);
int runChecked(const Arguments& arguments);
int runRows(const Arguments& arguments);
int runTick(const Arguments& arguments);
int runSelectRow(const Arguments& arguments);
int runSelectCombo(const Arguments& arguments);
int runType(const Arguments& arguments);
int runSetText(const Arguments& arguments);
int runWheel(const Arguments& arguments);
int runBalloon(const Arguments& arguments);
int runMessageBox(const Arguments& arguments);
int runClipboard(const Arguments& arguments);
int runRect(const Arguments& arguments);
int runProbe(const Arguments& arguments);

}  // namespace uidriver
