/*
 * Checks that md5Hex returns the upper-case hexadecimal digest of fixed inputs.
 */
#include <gtest/gtest.h>

#include "text/Md5.h"

namespace k3 {
namespace {

TEST(Md5, StandardVectors) {
  // The 55, 56 and 64 byte inputs sit at the padding edges: 55 bytes, the 0x80 marker and the
  // 8-byte length fill one 64-byte block exactly, while 56 and 64 bytes need a second block.
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
      {std::string(55, 'x'), "04364420E25C512FD958A70738AA8F72"},
      {std::string(56, 'x'), "668A72D5BA17F08E62DABCAFAD6DB14B"},
      {std::string(64, 'x'), "C1BB4F81D892B2D57947682AEB252456"},
  };
  for (const auto& c : cases) EXPECT_EQ(md5Hex(c.input), c.digest) << c.input.size();
}

}  // namespace
}  // namespace k3
