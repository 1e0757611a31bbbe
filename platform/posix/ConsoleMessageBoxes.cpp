/*
 * Prints each message to the chosen stream as UTF-8 with CR LF shortened to LF and errors marked,
 * then answers as if the first button were pressed.
 */
#include "platform/posix/ConsoleMessageBoxes.h"

#include <iostream>

#include "text/Gbk.h"

namespace k3 {

ConsoleMessageBoxes::ConsoleMessageBoxes() : out_(std::cerr) {}

ConsoleMessageBoxes::ConsoleMessageBoxes(std::ostream& out) : out_(out) {}

MessageAnswer ConsoleMessageBoxes::show(const std::string& text, MessageButtons buttons, MessageIcon icon) {
  std::string line = gbkToUtf8(text);
  // Message texts use CR LF; a terminal wants LF.
  for (std::size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at)) line.erase(at, 1);
  if (icon == MessageIcon::Error) line.insert(0, "error: ");
  out_ << line << '\n' << std::flush;

  switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
      return MessageAnswer::Ok;
    case MessageButtons::YesNoCancel:
      return MessageAnswer::Yes;
    case MessageButtons::RetryCancel:
      return MessageAnswer::Retry;
  }
  // Reached only for a value outside the enumerators listed above.
  return MessageAnswer::Ok;
}

}  // namespace k3
