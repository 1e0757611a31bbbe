#include "plan/WrappingJoiner.h"

namespace k3 {

void WrappingJoiner::reset() {
  text_.clear();
  counter_ = 1;
}

void WrappingJoiner::configure(int itemsPerLine, std::optional<std::string> separator,
                               std::optional<std::string> lineEnd) {
  reset();
  // Fewer than one item a line would divide by zero; one a line is the nearest meaning.
  itemsPerLine_ = itemsPerLine < 1 ? 1 : itemsPerLine;
  separator_ = separator.value_or(" ");
  lineEnd_ = lineEnd.value_or("\r\n");
}

void WrappingJoiner::append(const std::string& item) {
  text_ += item;
  if (counter_ % itemsPerLine_ != 0) {
    text_ += separator_;
  } else {
    text_ += lineEnd_;
    counter_ = 0;
  }
  ++counter_;
}

}  // namespace k3
