#pragma once
// The driver's commands.  A command is one function in its own file and one row of the table
// in main.cpp.
#include <string>
#include <vector>

namespace uidriver {

class Arguments;

// Exit codes shared by every command.
constexpr int kOk = 0;
constexpr int kNotFound = 1;  // no such window (after the time-out, where a command waits)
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

}  // namespace uidriver
