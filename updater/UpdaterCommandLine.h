#pragma once
// The command line that starts the updater.  Each argument is quoted only where the
// system's command-line splitting (CommandLineToArgvW) needs it to read the argument back
// whole: plain arguments stay as they are, so the usual line is the five texts joined by
// single spaces.
#include <string>
#include <string_view>

#include "updater/UpdaterArguments.h"

namespace k3 {

// One argument as it must appear on a command line (not the program name, which follows
// other rules).
std::u16string quoteCommandLineArgument(std::u16string_view argument);

// The five arguments, converted from GBK, quoted and joined by single spaces.
std::u16string updaterCommandLine(const UpdaterArguments& arguments);

}  // namespace k3
