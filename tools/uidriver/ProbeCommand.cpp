// probe <caption> --seconds N [--limit-ms M] [--include-hidden]
// Sends the window an empty message (WM_NULL) once a second for N seconds and waits for its
// thread to take each one, as Windows does to tell a hung window; prints every round trip and
// the slowest.  Fails when one takes M ms or longer (1000 by default) or the window goes.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runProbe(const Arguments& arguments) {
  constexpr unsigned long kDefaultLimitMs = 1000;
  const auto seconds = arguments.number(L"--seconds", 0);
  const auto limitMs = arguments.number(L"--limit-ms", kDefaultLimitMs);
  if (arguments.positional().size() != 1 || !seconds || !*seconds || !limitMs) return kUsage;
  const std::wstring& caption = arguments.positional()[0];
  const HWND window = findTopLevelWindow(caption, arguments.hasFlag(L"--include-hidden"));
  if (!window) {
    printError("no window \"" + toUtf8(caption) + "\"");
    return kNotFound;
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long long slowestMs = 0;
  int reads = 0;
  for (unsigned long i = 0; i < *seconds; ++i) {
    std::this_thread::sleep_until(start + std::chrono::seconds(i));
    const auto asked = Clock::now();
    DWORD_PTR result = 0;
    // Waits up to twice the limit, so that a slow answer is measured rather than cut off.
    const LRESULT answered = ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, *limitMs * 2, &result);
    const long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
    ++reads;
    slowestMs = std::max(slowestMs, tookMs);
    printLine("read " + std::to_string(reads) + " at " + std::to_string(i) + " s: " + std::to_string(tookMs) + " ms");
    if (!answered && !::IsWindow(window)) {
      printError("the window went away after " + std::to_string(reads) + " reads");
      return kNotFound;
    }
    if (!answered || tookMs >= static_cast<long long>(*limitMs)) {
      printError("the window took " + std::to_string(tookMs) + " ms to take an empty message at " + std::to_string(i) +
                 " s (limit " + std::to_string(*limitMs) + " ms)");
      return kNotFound;
    }
  }
  printLine("answered " + std::to_string(reads) + " reads, the slowest in " + std::to_string(slowestMs) + " ms");
  return kOk;
}

}  // namespace uidriver
