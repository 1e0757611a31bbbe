/*
 * Keeps the box's content as a list of units, one per UTF-8 character, CR LF pair or picture, so
 * that Backspace removes one whole unit and content() joins them back into a message. Each edit
 * starts with replaceSelection, which empties the list when everything is selected, so typing or
 * pasting over a select-all replaces it.
 */
#include "tools/chatfixture/ChatInput.h"

namespace chatfixture {
namespace {

// Bytes of the UTF-8 sequence that starts with `lead`; a stray byte counts as one.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string pictureText(int width, int height) {
  return "[picture " + std::to_string(width) + 'x' + std::to_string(height) + ']';
}

std::string escapeLogText(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(utf8.size());
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          escaped += "\\x";
          escaped += kHex[byte >> 4];
          escaped += kHex[byte & 0xF];
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

void ChatInput::insertText(std::string_view utf8) {
  replaceSelection();
  std::size_t at = 0;
  while (at < utf8.size()) {
    // A sequence cut short at the end, such as a lone three-byte lead byte as the last byte, is
    // clipped to the bytes that remain, so `at` never passes the end.
    std::size_t length = utf8.substr(at, 2) == "\r\n" ? 2 : sequenceLength(static_cast<unsigned char>(utf8[at]));
    if (at + length > utf8.size()) length = utf8.size() - at;
    units_.emplace_back(utf8.substr(at, length));
    at += length;
  }
}

void ChatInput::insertPicture(int width, int height) {
  replaceSelection();
  units_.push_back(pictureText(width, height));
}

bool ChatInput::backspace() {
  if (units_.empty()) return false;
  // A select-all Backspace empties the whole box through replaceSelection instead of removing only
  // the last unit.
  if (allSelected_) {
    replaceSelection();
  } else {
    units_.pop_back();
  }
  return true;
}

std::optional<std::string> ChatInput::send() {
  if (units_.empty()) return std::nullopt;
  std::string message = content();
  units_.clear();
  // Dropping the flag here means the emptied box starts unselected for the next message.
  allSelected_ = false;
  return message;
}

std::string ChatInput::content() const {
  std::string text;
  for (const std::string& unit : units_) text += unit;
  return text;
}

void ChatInput::replaceSelection() {
  if (allSelected_) units_.clear();
  allSelected_ = false;
}

}  // namespace chatfixture
