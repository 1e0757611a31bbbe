#include "tools/k3plan/DrawLines.h"

#include "core/text/Gbk.h"
#include "core/text/GbkString.h"

namespace k3 {

DrawLinesResult parseDrawLines(const std::string& utf8Text) {
  DrawLinesResult result;
  std::string text = utf8Text;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a byte-order mark from Windows editors
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> fields = gbkSplit(utf8ToGbk(line), "|+|");
    if (fields.size() < 5) {
      result.history.clear();
      result.error = "line " + std::to_string(lineNumber) + ": " + std::to_string(fields.size()) +
                     " fields, a draw needs 5 (prefix|+|issue|+|time|+|numbers|+|value): " + line;
      return result;
    }
    result.history.push_back(DrawRecord{fields[0], fields[1], fields[2], fields[3], toInt(fields[4])});
  }
  return result;
}

}  // namespace k3
