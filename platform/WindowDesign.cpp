/*
 * Turns a design text into a WindowDesign. The text is cut into lines, each line into
 * `|`-separated fields by splitEscaped, and each field is unescaped, converted from UTF-8 to GBK
 * and checked before it goes into the design. The one window record must come before any control
 * record. Each control is checked against the controls read so far, for a unique name and for a
 * canvas parent named earlier. The first problem stops the parse, and its message gives the line
 * number, counted with blank and `#` lines.
 */
#include "platform/WindowDesign.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "text/Gbk.h"

namespace k3 {
namespace {

// Kind words for the control record's third field. A word not listed here, an empty one included,
// fails the parse; the table is built once on first use.
const std::map<std::string_view, ControlKind>& kindsByName() {
  static const std::map<std::string_view, ControlKind> kinds{
      {"label", ControlKind::Label},
      {"transparentLabel", ControlKind::TransparentLabel},
      {"button", ControlKind::Button},
      {"toggleButton", ControlKind::ToggleButton},
      {"pictureButton", ControlKind::PictureButton},
      {"pictureBox", ControlKind::PictureBox},
      {"canvas", ControlKind::Canvas},
      {"vScrollBar", ControlKind::VScrollBar},
      {"comboBox", ControlKind::ComboBox},
      {"editBox", ControlKind::EditBox},
      {"numberBox", ControlKind::NumberBox},
      {"progressBar", ControlKind::ProgressBar},
      {"listView", ControlKind::ListView},
      {"checkList", ControlKind::CheckList},
      {"balloonTip", ControlKind::BalloonTip},
      {"webView", ControlKind::WebView},
      {"windowPicker", ControlKind::WindowPicker},
      {"timer", ControlKind::Timer},
  };
  return kinds;
}

// Splits at unescaped `separator`, keeping escapes in the pieces for unescape().
std::vector<std::string> splitEscaped(std::string_view text, char separator) {
  // Starts with one empty piece, so fields[0] always exists: "" gives one empty piece, and "a|b|"
  // gives three pieces, the last one empty.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash carries the next character with it, so an escaped separator never splits. A lone
    // backslash at the very end stays as a plain character, which unescape then rejects.
    if (text[i] == '\\' && i + 1 < text.size()) {
      pieces.back() += text.substr(i, 2);
      ++i;
    } else if (text[i] == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += text[i];
    }
  }
  return pieces;
}

std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash as the last character has nothing to escape, so the whole field is refused.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case '\\':
      case '|':
      case ';':
        out += text[i];
        break;
      // Any character after a backslash other than r, n, backslash, `|` or `;` makes the field
      // malformed.
      default:
        return std::nullopt;
    }
  }
  return out;
}

bool toNumber(const std::string& text, int& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  // from_chars takes a leading minus, so places may be negative. Trailing characters, as in
  // "12px", or a value outside int make it fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// Unlike toNumber, this refuses a sign; an empty text gives true.
bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The FLAGS field: `;`-separated words.  Returns the problem, or "" when they are all good.
std::string readFlags(std::string_view field, ControlDesign& control) {
  if (field.empty()) return {};
  std::vector<std::string> seen;
  // A flag's name is the part before '=', or the whole flag when there is none. So
  // "limit=3;limit=4" fails as a repeat before either value is read.
  for (const std::string& flag : splitEscaped(field, ';')) {
    const std::string name = flag.substr(0, flag.find('='));
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) return "the flag " + name + " twice";
    seen.push_back(name);
    // hidden takes no value: "hidden=1" matches neither branch and is reported as unknown, as is a
    // bare "limit".
    if (flag == "hidden") {
      control.visible = false;
    } else if (name == "limit" && name.size() < flag.size()) {
      if (control.kind != ControlKind::NumberBox) return "only a number box has a limit";
      const std::string digits = flag.substr(name.size() + 1);
      // "limit=" passes allDigits, reads as 0 and fails the lower bound of 1.
      if (!allDigits(digits) || !toNumber(digits, control.limit) || control.limit < 1) {
        return "the limit must be a whole number from 1";
      }
    } else {
      return "unknown flag '" + flag + "'";
    }
  }
  return {};
}

struct LineParser {
  std::vector<std::string> fields;
  std::string problem;

  // Field i (0-based) unescaped and in GBK; "" when the line is shorter.
  std::optional<std::string> textField(std::size_t i) {
    // A missing trailing field reads as empty text rather than an error, so records may leave off
    // their last fields.
    if (i >= fields.size()) return std::string();
    auto plain = unescape(fields[i]);
    if (!plain) problem = "bad escape in field " + std::to_string(i + 1);
    if (!plain) return std::nullopt;
    return utf8ToGbk(*plain);
  }
  bool numberField(std::size_t i, int& value) {
    // A missing field is parsed as "", which toNumber reads as 0.
    if (toNumber(i < fields.size() ? fields[i] : std::string(), value)) return true;
    problem = "field " + std::to_string(i + 1) + " is not a number";
    return false;
  }
};

}  // namespace

// Positions count from 1 so that 0 can mean "not found".
int WindowDesign::indexOf(std::string_view controlName) const {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].name == controlName) return static_cast<int>(i + 1);
  }
  return 0;
}

std::optional<WindowDesign> parseWindowDesign(std::string_view utf8Text, std::string* error) {
  WindowDesign design;
  bool haveWindow = false;
  int lineNumber = 0;
  auto fail = [&](const std::string& message) -> std::optional<WindowDesign> {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + message;
    return std::nullopt;
  };

  std::size_t start = 0;
  // `<=` reads the last line even without a final newline. For example, "a\nb" gives the lines "a"
  // and "b" and leaves start at 4; a text ending in '\n' gives a last empty line, which is
  // skipped.
  while (start <= utf8Text.size()) {
    std::size_t end = utf8Text.find('\n', start);
    if (end == std::string_view::npos) end = utf8Text.size();
    std::string_view line = utf8Text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // CR LF endings are taken by dropping one trailing CR.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    LineParser parser{splitEscaped(line, '|'), {}};
    const std::string& record = parser.fields[0];
    if (record == "window") {
      if (haveWindow) return fail("a second window record");
      auto name = parser.textField(1);
      auto caption = parser.textField(2);
      if (!name || !caption) return fail(parser.problem);
      design.name = *name;
      design.caption = *caption;
      if (!parser.numberField(3, design.left) || !parser.numberField(4, design.top) ||
          !parser.numberField(5, design.width) || !parser.numberField(6, design.height)) {
        return fail(parser.problem);
      }
      // The frame word is compared as written, not unescaped. An absent word means system.
      const std::string frame = parser.fields.size() > 7 ? parser.fields[7] : "system";
      if (frame != "own" && frame != "system") return fail("frame must be own or system");
      design.ownFrame = frame == "own";
      haveWindow = true;
    } else if (record == "control") {
      if (!haveWindow) return fail("a control before the window record");
      // Eleven fields at most: record, name, kind, parent, four numbers, text, items and flags.
      if (parser.fields.size() > 11) return fail("too many fields");
      ControlDesign control;
      auto name = parser.textField(1);
      if (!name || name->empty()) return fail(name ? "a control without a name" : parser.problem);
      control.name = *name;
      // Checked before the push, so only earlier controls are compared; the message shows the name
      // as written in the file.
      if (design.indexOf(control.name) != 0) return fail("a second control named " + parser.fields[1]);
      const std::string kind = parser.fields.size() > 2 ? parser.fields[2] : "";
      const auto found = kindsByName().find(kind);
      if (found == kindsByName().end()) return fail("unknown control kind '" + kind + "'");
      control.kind = found->second;
      auto parent = parser.textField(3);
      if (!parent) return fail(parser.problem);
      control.parent = *parent;
      if (!control.parent.empty()) {
        const int parentIndex = design.indexOf(control.parent);
        // parentIndex is 1-based, hence the -1. Requiring an earlier line rules out forward
        // references and a control that is its own parent.
        if (parentIndex == 0 || design.controls[parentIndex - 1].kind != ControlKind::Canvas) {
          return fail("the parent " + parser.fields[3] + " is not a canvas named earlier");
        }
      }
      if (!parser.numberField(4, control.left) || !parser.numberField(5, control.top) ||
          !parser.numberField(6, control.width) || !parser.numberField(7, control.height)) {
        return fail(parser.problem);
      }
      auto text = parser.textField(8);
      if (!text) return fail(parser.problem);
      control.text = *text;
      // An empty items field gives no items rather than the one empty piece that splitEscaped
      // would return.
      if (parser.fields.size() > 9 && !parser.fields[9].empty()) {
        for (const std::string& item : splitEscaped(parser.fields[9], ';')) {
          auto plain = unescape(item);
          if (!plain) return fail("bad escape in the items");
          control.items.push_back(utf8ToGbk(*plain));
        }
      }
      // Flags are read after the kind is set, because the limit flag depends on it.
      const std::string problem = readFlags(parser.fields.size() > 10 ? parser.fields[10] : "", control);
      if (!problem.empty()) return fail(problem);
      if (control.kind == ControlKind::NumberBox) {
        // Text put in from outside skips the box's checks: a design never starts it with what no one could type.
        if (!allDigits(control.text)) return fail("a number box's text must be digits");
        // With limit=3, the text "1234" fails. A limit of 0 means none was given, and digits of
        // any length pass.
        if (control.limit > 0 && static_cast<int>(control.text.size()) > control.limit)
          return fail("the text is over the limit");
      }
      design.controls.push_back(std::move(control));
    } else {
      return fail("unknown record '" + record + "'");
    }
  }
  // A text that is empty or holds only comments fails here, with the number of the last line read.
  if (!haveWindow) return fail("no window record");
  return design;
}

}  // namespace k3
