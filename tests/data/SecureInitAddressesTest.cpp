#include <gtest/gtest.h>

#include "data/service/SecureInitAddresses.h"

namespace k3 {
namespace {

TEST(SecureInitAddressesTest, HttpAddressesMoveToHttpsAndNothingElseChanges) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://draws.example.com/", "https://draws.example.com/"},
      {"HTTP://draws.example.com/trend?days=2#top", "https://draws.example.com/trend?days=2#top"},
      {"http://127.0.0.1:19443/newphase", "https://127.0.0.1:19443/newphase"},
      {"http://draws.example.com:80/download/k3.exe", "https://draws.example.com/download/k3.exe"},
      {"http://draws.example.com:180/", "https://draws.example.com:180/"},
      {"http://[::1]:80/x", "https://[::1]/x"},
      {"http://draws.example.com", "https://draws.example.com"},
      {"https://draws.example.com/", "https://draws.example.com/"},
      {"", ""},
      {"ftp://draws.example.com/", "ftp://draws.example.com/"},
      {"draws.example.com/http://", "draws.example.com/http://"},
  };
  for (const auto& [address, expected] : cases) {
    EXPECT_EQ(upgradedToHttps(address), expected) << address;
  }
}

TEST(SecureInitAddressesTest, OnlyHttpsAddressesCountAsHttps) {
  EXPECT_TRUE(isHttpsAddress("https://127.0.0.1:19443/appinit.php"));
  EXPECT_TRUE(isHttpsAddress("HTTPS://draws.example.com/"));
  EXPECT_FALSE(isHttpsAddress("http://127.0.0.1:19300/appinit.php"));
  // A single slash after the colon is not enough to count as https.
  EXPECT_FALSE(isHttpsAddress("https:/draws.example.com/"));
  EXPECT_FALSE(isHttpsAddress(""));
}

}  // namespace
}  // namespace k3
