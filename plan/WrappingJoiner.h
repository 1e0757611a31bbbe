#pragma once
// Joins items a fixed number to a line: each item is followed by the separator, every
// itemsPerLine-th by the line end instead.
#include <optional>
#include <string>

namespace k3 {

class WrappingJoiner {
 public:
  void reset();
  void configure(int itemsPerLine, std::optional<std::string> separator = std::nullopt,
                 std::optional<std::string> lineEnd = std::nullopt);
  void append(const std::string& item);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  int counter_ = 1;
  int itemsPerLine_ = 1;
  std::string separator_ = " ";
  std::string lineEnd_ = "\r\n";
};

}  // namespace k3
