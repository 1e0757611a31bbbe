/*
 * Resolves a command's positional words and options into a program window and, when asked, one of
 * its controls, polling until each appears or its timeout passes. findWindow checks the --design
 * option and then asks findProgramWindow for the caption again and again. findControl first calls
 * findWindow, then looks up the control either by design name or by the text it shows, inside a
 * named canvas when --in is given. A wrong word count or a bad timeout returns kUsage without a
 * message; a search that fails prints its reason and returns kNotFound.
 */
#include "ControlAddress.h"

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "TopLevelWindows.h"
#include "text/Gbk.h"

namespace uidriver {
namespace {

constexpr DWORD kPollMs = 50;

// The address is WINDOW alone when --caption names the control, otherwise WINDOW NAME.
std::size_t addressWords(const Arguments& arguments) { return arguments.option(L"--caption") ? 1 : 2; }

std::wstring designOption(const Arguments& arguments) {
  const std::wstring* design = arguments.option(L"--design");
  return design ? *design : std::wstring();
}

}  // namespace

int findWindow(const Arguments& arguments, ProgramWindow& found) {
  const auto timeout = arguments.seconds(L"--timeout", kDefaultFindMs);
  if (arguments.positional().empty() || !timeout) return kUsage;
  const std::wstring design = designOption(arguments);
  if (!design.empty() && !builtInDesign(design)) {
    printError("unknown design " + toUtf8(design) + " (MainWindow, SplashWindow, GroupSendWindow or UpdaterWindow)");
    return kUsage;
  }
  const std::wstring& caption = arguments.positional()[0];
  const ULONGLONG deadline = ::GetTickCount64() + *timeout;
  for (;;) {
    found = findProgramWindow(caption, design);
    if (found.hwnd) return kOk;
    if (::GetTickCount64() >= deadline) break;
    ::Sleep(kPollMs);
  }
  printError("no program window \"" + toUtf8(caption) + "\"");
  return kNotFound;
}

int findControl(const Arguments& arguments, std::size_t extraWords, FoundControl& found) {
  const std::size_t words = addressWords(arguments);
  // Example: with extraWords 1 and no --caption, exactly three positional words are required
  // (WINDOW NAME and one more).
  if (arguments.positional().size() != words + extraWords) return kUsage;
  const auto timeout = arguments.seconds(L"--timeout", kDefaultFindMs);
  if (!timeout) return kUsage;
  const int code = findWindow(arguments, found.window);
  if (code != kOk) return code;

  const std::wstring* caption = arguments.option(L"--caption");
  const std::wstring* within = arguments.option(L"--in");
  // This deadline starts only after the window was found, so the whole search can take up to twice
  // the timeout.
  const ULONGLONG deadline = ::GetTickCount64() + *timeout;
  for (;;) {
    HWND canvas = nullptr;
    // The canvas is looked up again on every round; if it is missing, the search ends at once
    // instead of waiting.
    if (within) {
      canvas = controlByName(found.window, *within);
      if (!canvas) {
        printError("the window has no control named " + toUtf8(*within));
        return kNotFound;
      }
    }
    found.control = caption ? controlByCaption(found.window, *caption, canvas)
                            : controlByName(found.window, arguments.positional()[1]);
    if (found.control) return kOk;
    // If the design has no control of that name (indexOf gives 0), waiting cannot help, so the
    // loop stops before the deadline.
    if (!caption && found.window.design->indexOf(k3::utf8ToGbk(toUtf8(arguments.positional()[1]))) == 0) break;
    if (::GetTickCount64() >= deadline) break;
    ::Sleep(kPollMs);
  }
  printError(caption ? "no control shows \"" + toUtf8(*caption) + "\""
                     : "no control named " + toUtf8(arguments.positional()[1]));
  return kNotFound;
}

std::vector<std::wstring> wordsAfterAddress(const Arguments& arguments) {
  const std::size_t words = addressWords(arguments);
  const auto& positional = arguments.positional();
  return positional.size() > words ? std::vector<std::wstring>(positional.begin() + words, positional.end())
                                   : std::vector<std::wstring>();
}

}  // namespace uidriver
