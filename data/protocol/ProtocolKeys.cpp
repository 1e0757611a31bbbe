#include "data/protocol/ProtocolKeys.h"

namespace k3 {
namespace {

constexpr long long kReplyKeyFactor = 7919;

}  // namespace

const std::string& builtinKey() {
  // Eleven pieces, numbers and letter groups in turn, joined at first use.
  static const std::string key = [] {
    const int numbers[] = {37, 4, 91, 8, 605, 3};
    const char* letters[] = {"qx", "m", "kz", "t", "wr"};
    std::string joined;
    for (int i = 0; i < 6; ++i) {
      joined += std::to_string(numbers[i]);
      if (i < 5) joined += letters[i];
    }
    return joined;
  }();
  return key;
}

std::string replyKey(long long rand) { return std::to_string(rand * kReplyKeyFactor); }

}  // namespace k3
