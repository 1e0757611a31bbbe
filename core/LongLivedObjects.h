#pragma once
// The process-wide objects of the program.  Created in a fixed order (the first group, then
// the second), destroyed by the exit clean-up in the same order, each exactly once.
#include <memory>

namespace k3 {

class MessageBoxes;

struct LongLivedObjects {
  explicit LongLivedObjects(MessageBoxes& messages);
  ~LongLivedObjects();
  void destroyInOrder();
};

}  // namespace k3
