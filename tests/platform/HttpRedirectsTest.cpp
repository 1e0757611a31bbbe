#include <gtest/gtest.h>

#include "platform/http/HttpRedirects.h"

namespace k3 {
namespace {

TEST(HttpRedirectsTest, LocationsResolveAgainstTheAddressAsked) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://other.example.com:8443/x?y=1", "https://other.example.com:8443/x?y=1"},
      {"HTTP://other.example.com", "http://other.example.com/"},
      {"//cdn.example.com/k3.exe", "https://cdn.example.com/k3.exe"},
      {"/appinit.php", "https://draws.example.com:19443/appinit.php"},
      {"/new#fragment", "https://draws.example.com:19443/new"},
      {"?page=2", "https://draws.example.com:19443/api/v1/init.php?page=2"},
      {"next.php", "https://draws.example.com:19443/api/v1/next.php"},
      {"../v2/init.php?a=b", "https://draws.example.com:19443/api/v2/init.php?a=b"},
      {"./same/../other", "https://draws.example.com:19443/api/v1/other"},
      {"../../../../top", "https://draws.example.com:19443/top"},
      {"", ""},
      {"ftp://draws.example.com/file", ""},
      {"javascript:alert(1)", ""},
      {"file:///C:/Windows/notepad.exe", ""},
      {"https://", ""},
      {"/with space", ""},
      {"/\xD6\xD0\xCE\xC4", ""},
  };
  for (const auto& [location, expected] : cases) {
    EXPECT_EQ(resolveReference("https://draws.example.com:19443/api/v1/init.php?old=1", location), expected)
        << location;
  }
  EXPECT_EQ(resolveReference("http://h", "x"), "http://h/x");
  EXPECT_EQ(resolveReference("not an address", "/x"), "");
}

TEST(HttpRedirectsTest, EachStatusKeepsOrChangesTheRequestAsBrowsersDo) {
  struct Case {
    const char* method;
    int status;
    RedirectVerdict verdict;
    const char* newMethod;
    bool keepsBody;
  };
  const Case cases[] = {
      {"POST", 301, RedirectVerdict::Follow, "GET", false},   {"POST", 302, RedirectVerdict::Follow, "GET", false},
      {"POST", 303, RedirectVerdict::Follow, "GET", false},   {"POST", 307, RedirectVerdict::Follow, "POST", true},
      {"POST", 308, RedirectVerdict::Follow, "POST", true},   {"GET", 301, RedirectVerdict::Follow, "GET", false},
      {"HEAD", 302, RedirectVerdict::Follow, "HEAD", false},  {"HEAD", 303, RedirectVerdict::Follow, "HEAD", false},
      {"GET", 308, RedirectVerdict::Follow, "GET", true},     {"GET", 200, RedirectVerdict::NotARedirect, "", false},
      {"GET", 300, RedirectVerdict::NotARedirect, "", false}, {"GET", 304, RedirectVerdict::NotARedirect, "", false},
      {"GET", 305, RedirectVerdict::NotARedirect, "", false}, {"GET", 404, RedirectVerdict::NotARedirect, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
    const RedirectStep step = redirectStep(c.method, "http://127.0.0.1:19200/old", c.status, "/new");
    EXPECT_EQ(step.verdict, c.verdict);
    if (c.verdict != RedirectVerdict::Follow) continue;
    EXPECT_EQ(step.url, "http://127.0.0.1:19200/new");
    EXPECT_EQ(step.method, c.newMethod);
    EXPECT_EQ(step.keepsBody, c.keepsBody);
  }
}

TEST(HttpRedirectsTest, NeverFromHttpsToHttpNorToAnAddressItCannotRead) {
  struct Case {
    const char* from;
    const char* location;
    RedirectVerdict verdict;
  };
  const Case cases[] = {
      {"https://draws.example.com/", "http://draws.example.com/", RedirectVerdict::Refuse},
      {"https://draws.example.com/", "HTTP://evil.example.com/", RedirectVerdict::Refuse},
      {"https://draws.example.com/", "https://mirror.example.com/", RedirectVerdict::Follow},
      {"http://draws.example.com/", "https://draws.example.com/", RedirectVerdict::Follow},
      {"http://draws.example.com/", "ftp://draws.example.com/", RedirectVerdict::Refuse},
      {"http://draws.example.com/", "/a b", RedirectVerdict::Refuse},
      // Without a Location the reply itself is the answer, as a browser shows it.
      {"https://draws.example.com/", "", RedirectVerdict::NotARedirect},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redirectStep("GET", c.from, 302, c.location).verdict, c.verdict) << c.from << " -> " << c.location;
  }
}

}  // namespace
}  // namespace k3
