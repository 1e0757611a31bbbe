/*
 * Renders a draw's issue as zero-padded text and its dice as digits separated by commas.
 */
#include "service/draws/Draw.h"

#include <cstdio>

namespace k3::drawd {

std::string issueText(int issue) {
  char text[16];
  // 7 becomes "007" and 41 becomes "041". Issues with more than three digits are kept whole.
  std::snprintf(text, sizeof text, "%03d", issue);
  return text;
}

std::string Draw::issueText() const { return drawd::issueText(issue); }

std::string Draw::numbersText() const {
  std::string text;
  for (int die : dice) {
    if (!text.empty()) text += ',';
    text += static_cast<char>('0' + die);
  }
  return text;
}

}  // namespace k3::drawd
