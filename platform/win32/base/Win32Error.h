#pragma once
// Failed system calls go to the debugger output, the place Windows developers look; the
// program itself has no log.
#include <windows.h>

namespace k3 {

// Reports `what` with GetLastError(); leaves the last error as it was for the caller.
void logLastError(const wchar_t* what);

}  // namespace k3
