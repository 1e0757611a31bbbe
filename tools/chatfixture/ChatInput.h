#pragma once
// What a chat window's input box holds, without any window: characters and pasted pictures,
// a select-all state, the keys that edit it, and sending, which takes the content and empties
// the box.  Texts are UTF-8.  Also the escaping of the fixture's log lines.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chatfixture {

// A picture in the box and in sent messages, e.g. "[picture 777x57]".
std::string pictureText(int width, int height);

// One log line's text: a backslash as \\, CR as \r, LF as \n, TAB as \t, other control
// characters as \xHH, so every event stays on one line and can be read back exactly.
std::string escapeLogText(std::string_view utf8);

class ChatInput {
 public:
  // Replaces the selection, if any, then appends.
  void insertText(std::string_view utf8);
  void insertPicture(int width, int height);
  // Nothing to select in an empty box.
  void selectAll() { allSelected_ = !units_.empty(); }
  void clearSelection() { allSelected_ = false; }
  // Deletes the selection, or else the last character or picture; false when the box was empty.
  bool backspace();
  // The content, and the box empties; nothing when the box is empty.
  std::optional<std::string> send();

  std::string content() const;
  bool empty() const { return units_.empty(); }
  bool allSelected() const { return allSelected_; }

 private:
  void replaceSelection();

  // One character (a CR LF pair counts as one, as a line break does in an edit box) or one
  // picture, so Backspace deletes what the user sees as one thing.
  std::vector<std::string> units_;
  bool allSelected_ = false;
};

}  // namespace chatfixture
