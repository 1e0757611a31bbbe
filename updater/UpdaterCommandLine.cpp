#include "updater/UpdaterCommandLine.h"

#include "text/Gbk.h"

namespace k3 {

std::u16string quoteCommandLineArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  // Inside quotes, backslashes are literal except before a quote: there 2n backslashes
  // stand for n, and 2n+1 for n followed by a literal quote.
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      quoted.append(backslashes * 2 + 1, u'\\');
    } else {
      quoted.append(backslashes, u'\\');
    }
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

std::u16string updaterCommandLine(const UpdaterArguments& arguments) {
  std::u16string line;
  for (const std::string* text : {&arguments.shortName, &arguments.currentVersion, &arguments.newestVersion,
                                  &arguments.updateUrl, &arguments.executableName}) {
    if (!line.empty()) line.push_back(u' ');
    line += quoteCommandLineArgument(gbkToUtf16(*text));
  }
  return line;
}

}  // namespace k3
