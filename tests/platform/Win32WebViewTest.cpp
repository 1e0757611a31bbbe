// The web view on Windows, run under Wine, which has no HTML engine here: the link that stands
// in for the browser, clicked with the mouse and the keyboard as a user does; the addresses the
// shell may get; and the browser host, driven through the browser control Wine does have.
#include <exdispid.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/base/WideText.h"
#include "platform/win32/web/Win32WebBrowserHost.h"
#include "platform/win32/web/Win32WebLink.h"
#include "platform/win32/web/Win32WebView.h"
#include "tests/platform/TestHttpServer.h"

namespace k3 {
namespace {

constexpr wchar_t kParentClass[] = L"K3WebViewTestParent";
// The view's place in the main window.
constexpr RECT kPlace{749, 474, 749 + 246, 474 + 213};
constexpr wchar_t kPage[] = L"http://127.0.0.1:19200/page?view=trend&n=50";

HWND createParent() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  // RegisterClassExW fails once the class already exists, as it does from the second test on; the
  // result is ignored because CreateWindowExW still finds the class registered by the first call.
  windowClass.lpszClassName = kParentClass;
  ::RegisterClassExW(&windowClass);
  // WS_VISIBLE matters: IsWindowVisible on the link is true only when every ancestor is visible
  // too, so a hidden parent would make the visibility checks fail.
  return ::CreateWindowExW(0, kParentClass, L"web view test", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           1000, 696, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// Lets posted input and the notifications it causes run.
void pump() {
  // Work posted while a message is handled, such as a notification following a click, is picked up
  // in the next round, so up to three such chains complete before the test looks at the results.
  for (int round = 0; round < 3; ++round) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  }
}

// The buffer has one extra place for the terminator, and resize keeps only the count
// GetWindowTextW returns; a window without text gives a one-character buffer and an empty result.
std::wstring textOf(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Class names longer than 63 characters are cut, which is enough for the names compared here.
std::wstring classOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// The input goes straight to the control, one message after the other: other programs on the
// same display (tests run in parallel) may take the focus, and their notice must not come in
// between.
void clickAt(HWND window, int x, int y) {
  // MAKELPARAM puts x in the low word and y in the high word, both in the window's client
  // coordinates.
  const LPARAM at = MAKELPARAM(x, y);
  ::SendMessageW(window, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(window, WM_LBUTTONUP, 0, at);
  // The click's posted consequences must run before the caller inspects record_.
  pump();
}

// The focus is set first, as a user's key press would go to the focused control.
void pressKey(HWND window, WPARAM key) {
  ::SetFocus(window);
  ::SendMessageW(window, WM_KEYDOWN, key, 1);
  ::SendMessageW(window, WM_KEYUP, key, 0xC0000001);
  pump();
}

// What the view asked and what it handed to the outside.
struct Record {
  // The answer the ask callback gives; it starts true so a click opens the address unless a case
  // says otherwise.
  bool allow = true;
  // Every address passed to the ask callback, in order.
  std::vector<std::wstring> asked;
  // Every address the view handed to openExternally.
  std::vector<std::wstring> opened;
};

class Win32WebViewTest : public ::testing::Test {
 protected:
  // An ASSERT in SetUp ends the test before its body runs when the parent cannot be created.
  void SetUp() override {
    parent_ = createParent();
    ASSERT_NE(parent_, nullptr);
  }
  // view_ is released here, before the fixture's members are destroyed; record_ is declared after
  // view_ and so would go first, while the view's callbacks still write into it.
  void TearDown() override {
    view_.reset();
    // IsWindow skips parents that a test has already destroyed.
    if (::IsWindow(parent_)) ::DestroyWindow(parent_);
    pump();
  }

  // useBrowser false keeps the view out of browser mode; sysLink chooses between the SysLink
  // control (mode link) and the link button (mode linkButton), as the parameterised tests check.
  Win32WebView& createLink(bool sysLink) {
    Win32WebView::Options options;
    options.useBrowser = false;
    options.useSysLink = sysLink;
    options.openExternally = [this](const std::wstring& url) { record_.opened.push_back(url); };
    view_ = Win32WebView::create(
        parent_, kPlace,
        [this](const std::wstring& url) {
          record_.asked.push_back(url);
          return record_.allow;
        },
        options);
    return *view_;
  }

  // The link control is the view window's first child; view_ must already exist.
  HWND link() const { return ::GetWindow(view_->hwnd(), GW_CHILD); }
  // The link's words sit in its first line, at its left.
  void clickLink() { clickAt(link(), 12, 6); }

  HWND parent_ = nullptr;
  std::unique_ptr<Win32WebView> view_;
  Record record_;
};

// The same behaviour from both kinds of link: true for SysLink, false for the link button.
class Win32WebLinkTest : public Win32WebViewTest, public ::testing::WithParamInterface<bool> {};

// Without options the view falls back to the SysLink control, and the link stays hidden and empty
// until an address arrives.
TEST_F(Win32WebViewTest, WithoutAnHtmlEngineTheViewIsALinkThatIsBlankUntilTheFirstAddress) {
  view_ = Win32WebView::create(parent_, kPlace, [this](const std::wstring& url) {
    record_.asked.push_back(url);
    return false;
  });
  ASSERT_NE(view_, nullptr);
  ASSERT_EQ(view_->mode(), Win32WebView::Mode::link) << "this Wine is expected to have no HTML engine";

  const HWND host = view_->hwnd();
  EXPECT_EQ(::GetParent(host), parent_);
  RECT place{};
  ::GetWindowRect(host, &place);
  ::MapWindowPoints(HWND_DESKTOP, parent_, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, kPlace.left);
  EXPECT_EQ(place.top, kPlace.top);
  EXPECT_EQ(place.right - place.left, 246);
  EXPECT_EQ(place.bottom - place.top, 213);
  EXPECT_EQ(classOf(link()), L"SysLink");
  EXPECT_FALSE(::IsWindowVisible(link()));
  EXPECT_EQ(textOf(link()), L"");

  // After the first address the link is shown and reachable with Tab, its text holds both the
  // caption and the address, and the host window's own title is set to the address.
  view_->navigate(kPage);
  EXPECT_TRUE(::IsWindowVisible(link()));
  EXPECT_TRUE(::GetWindowLongPtrW(link(), GWL_STYLE) & WS_TABSTOP);
  EXPECT_NE(textOf(link()).find(kWebLinkCaption), std::wstring::npos);
  EXPECT_NE(textOf(link()).find(kPage), std::wstring::npos);
  EXPECT_EQ(textOf(host), kPage);
  // Setting the address asks nobody: only a navigation the user starts does.
  EXPECT_TRUE(record_.asked.empty());
}

// Each case pairs the answer the callback gives with whether openExternally must receive the
// address: the file, script, path and quoted addresses are asked about and allowed yet never
// opened, while an uppercase HTTPS scheme still opens.
TEST_P(Win32WebLinkTest, AClickAsksWithTheAddressAndOpensOnlyAllowedWebAddresses) {
  struct Case {
    const wchar_t* url;
    bool allow;
    bool opened;
  };
  const Case cases[] = {
      {kPage, true, true},
      {L"HTTPS://Example.com/trend", true, true},
      {kPage, false, false},
      {L"file:///C:/windows/system32/calc.exe", true, false},
      {L"javascript:alert(document.cookie)", true, false},
      {L"C:\\windows\\notepad.exe", true, false},
      {L"http://example.com/\" --user-data-dir=x", true, false},
  };
  createLink(GetParam());
  ASSERT_NE(view_, nullptr);
  EXPECT_EQ(view_->mode(), GetParam() ? Win32WebView::Mode::link : Win32WebView::Mode::linkButton);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // A fresh Record per case, so the vectors hold only this case's single click.
    record_ = Record{};
    record_.allow = c.allow;
    view_->navigate(c.url);
    clickLink();
    // The view asks exactly once per click, with the address as given, whether or not it then
    // opens it.
    EXPECT_EQ(record_.asked, std::vector<std::wstring>{c.url});
    EXPECT_EQ(record_.opened, c.opened ? std::vector<std::wstring>{c.url} : std::vector<std::wstring>{});
  }
}

TEST_P(Win32WebLinkTest, TheLinkWorksFromTheKeyboard) {
  createLink(GetParam());
  ASSERT_NE(view_, nullptr);
  view_->navigate(kPage);

  // Enter for SysLink and Space for the button, the key each kind of control answers to.
  pressKey(link(), GetParam() ? VK_RETURN : VK_SPACE);

  EXPECT_EQ(record_.asked, std::vector<std::wstring>{kPage});
  EXPECT_EQ(record_.opened, std::vector<std::wstring>{kPage});
}

// Neither the link nor the host's own area reacts to a click before an address is set.
TEST_P(Win32WebLinkTest, BeforeTheFirstAddressAClickDoesNothing) {
  createLink(GetParam());
  ASSERT_NE(view_, nullptr);
  clickLink();
  clickAt(view_->hwnd(), 20, 20);
  EXPECT_TRUE(record_.asked.empty());

  // An address taken back leaves the view blank again.
  view_->navigate(kPage);
  // An empty address hides the link again, and a click on it then asks nothing.
  view_->navigate(L"");
  EXPECT_FALSE(::IsWindowVisible(link()));
  clickLink();
  EXPECT_TRUE(record_.asked.empty());
}

// After the view is moved to 400 by 300, the link must lie strictly inside it yet be wider than
// 350 and taller than 250, so its margins add up to less than 50 in each direction.
TEST_P(Win32WebLinkTest, TheLinkFollowsTheViewWhenItIsMovedAndResized) {
  createLink(GetParam());
  ASSERT_NE(view_, nullptr);
  view_->navigate(kPage);
  ::MoveWindow(view_->hwnd(), 10, 20, 400, 300, TRUE);

  RECT host{}, shown{};
  ::GetClientRect(view_->hwnd(), &host);
  ::GetWindowRect(link(), &shown);
  ::MapWindowPoints(HWND_DESKTOP, view_->hwnd(), reinterpret_cast<POINT*>(&shown), 2);
  EXPECT_EQ(host.right, 400);
  EXPECT_GT(shown.left, 0);
  EXPECT_GT(shown.top, 0);
  EXPECT_LT(shown.right, 400);
  EXPECT_LT(shown.bottom, 300);
  EXPECT_GT(shown.right - shown.left, 350);
  EXPECT_GT(shown.bottom - shown.top, 250);
}

// Destroying the parent destroys the view's window with it; hwnd() then returns null, and the test
// passes as long as the later navigate and the release complete.
TEST_P(Win32WebLinkTest, TheViewOutlivesItsParentWindowHarmlessly) {
  createLink(GetParam());
  ASSERT_NE(view_, nullptr);
  view_->navigate(kPage);
  ::DestroyWindow(parent_);

  EXPECT_EQ(view_->hwnd(), nullptr);
  view_->navigate(L"http://127.0.0.1:19200/other");
  view_.reset();
}

// The generator names the instances SysLink and LinkButton instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Kinds, Win32WebLinkTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SysLink" : "LinkButton"; });

// The scheme is matched without regard to case and any host is accepted, including one in
// non-Latin script; an empty host, a missing slash pair, any leading space and any space, quote or
// tab inside are rejected.
TEST(WebAddressTest, OnlyHttpAndHttpsAddressesWithAHostAndNoQuotesOrSpaces) {
  struct Case {
    const wchar_t* url;
    bool web;
  };
  const Case cases[] = {
      {L"http://127.0.0.1:19200/page", true},
      {L"https://example.com", true},
      {L"HtTpS://example.com/a?b=1&c=%20", true},
      {L"http://例子.中国/走势", true},
      {L"", false},
      {L"http://", false},
      {L"http:///etc/passwd", false},
      {L"https:example.com", false},
      {L" http://example.com", false},
      {L"http://example.com/a b", false},
      {L"http://example.com/\"", false},
      {L"http://example.com/\t", false},
      {L"ftp://example.com", false},
      {L"file:///C:/windows/system32/calc.exe", false},
      {L"javascript:alert(1)", false},
      {L"mailto:someone@example.com", false},
      {L"C:\\windows\\notepad.exe", false},
      {L"\\\\server\\share\\x.exe", false},
  };
  // PrintToString shows the failing address with its spaces and tabs escaped.
  for (const Case& c : cases) EXPECT_EQ(isWebAddress(c.url), c.web) << testing::PrintToString(std::wstring(c.url));
}

// The browser host, driven through Wine's browser control: it has no HTML engine behind it, but
// it fires the navigation events and fetches what a navigation allows, which is what the host
// decides about.
class Win32WebBrowserHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &windowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"K3WebBrowserHostTest";
    ::RegisterClassExW(&windowClass);
    // The window is what the host's browser control sits in and what its posted messages reach.
    window_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 246, 213,
                                nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    // requireHtmlEngine false lets the host accept Wine's control, which has no HTML engine.
    host_ = Win32WebBrowserHost::create(
        window_,
        [this](const std::wstring& url) {
          asked_.push_back(url);
          return allow_;
        },
        /*requireHtmlEngine=*/false);
    ASSERT_NE(host_, nullptr);
    // windowProc is static and cannot reach the fixture, so the live host is kept in current_.
    current_ = host_.get();
  }
  void TearDown() override {
    // current_ is cleared before the host goes, so a message arriving during teardown no longer
    // calls into it.
    current_ = nullptr;
    host_.reset();
    ::DestroyWindow(window_);
    pump();
  }

  // As the web view's window does: the host's posted navigation goes back to the host.
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The posted message is handed back to the host only while a host is live.
    if (message == Win32WebBrowserHost::kNavigateLaterMessage && current_) {
      current_->navigateLater();
      return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }

  // Raises `event` at the host's sink with the arguments in their documented order; the
  // argument at `cancelAt` becomes the event's Cancel flag, whose value comes back.
  bool raise(DISPID event, std::vector<VARIANT> arguments, size_t cancelAt) {
    // The sink sets Cancel by writing through the pointer to this local, which outlives the Invoke
    // call.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    V_VT(&arguments[cancelAt]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&arguments[cancelAt]) = &cancel;
    // IDispatch::Invoke takes arguments last-first: for NewWindow3's five arguments with cancelAt
    // 1, Cancel ends up at index 3 of lastFirst.
    std::vector<VARIANT> lastFirst(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{lastFirst.data(), nullptr, static_cast<UINT>(lastFirst.size()), 0};
    EXPECT_EQ(sink()->Invoke(event, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    return cancel == VARIANT_TRUE;
  }
  // sink_ is set only when a test must reach the sink after the host is gone.
  IDispatch* sink() const { return sink_ ? sink_ : host_->eventSink(); }

  // Shared between the static window procedure and the fixture; only one fixture is live at a
  // time.
  static inline Win32WebBrowserHost* current_ = nullptr;
  HWND window_ = nullptr;
  std::unique_ptr<Win32WebBrowserHost> host_;
  // Non-owning; the test that sets it adds and releases its own reference.
  IDispatch* sink_ = nullptr;
  bool allow_ = true;
  std::vector<std::wstring> asked_;
};

VARIANT empty() {
  VARIANT value;
  ::VariantInit(&value);
  return value;
}

// The variant only borrows the pointer: no reference is added and none is released.
VARIANT dispatch(IDispatch* object) {
  VARIANT variant = empty();
  V_VT(&variant) = VT_DISPATCH;
  V_DISPATCH(&variant) = object;
  return variant;
}

// Owns the strings of the events' arguments.
struct EventTexts {
  // Copying is deleted so that no two objects free the same strings.
  EventTexts() = default;
  EventTexts(const EventTexts&) = delete;
  EventTexts& operator=(const EventTexts&) = delete;
  ~EventTexts() {
    for (BSTR text : owned) ::SysFreeString(text);
  }
  // The variant stays valid only as long as this EventTexts object, which frees the string.
  VARIANT text(const wchar_t* value) {
    VARIANT variant = empty();
    V_VT(&variant) = VT_BSTR;
    V_BSTR(&variant) = owned.emplace_back(::SysAllocString(value));
    return variant;
  }
  // The browser passes most of BeforeNavigate2's arguments as references to variants.
  static VARIANT reference(VARIANT& value) {
    VARIANT variant = empty();
    V_VT(&variant) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&variant) = &value;
    return variant;
  }
  std::vector<BSTR> owned;
};

TEST_F(Win32WebBrowserHostTest, EveryNavigationIsAskedAndOnlyAllowedOnesReachTheServer) {
  test::TestHttpServer server(
      test::replyOf("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 12\r\n\r\n<p>trend</p>"));
  const std::wstring refused = toWide(server.url("/refused"));
  const std::wstring allowed = toWide(server.url("/allowed"));

  // The refused address is navigated first; the server is then polled so that a fetch, had it
  // happened, would be among the requests.
  allow_ = false;
  host_->navigate(refused);
  pump();
  allow_ = true;
  host_->navigate(allowed);
  // Up to 200 pumps, each sleeping at least 30 ms, so at least six seconds for the first request.
  for (int wait = 0; wait < 200 && server.requests().empty(); ++wait) pump();

  EXPECT_EQ(asked_, (std::vector<std::wstring>{refused, allowed}));
  const auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  // Every request the server saw is for the allowed address; the refused navigation fetched
  // nothing.
  for (const auto& request : requests) EXPECT_EQ(request.target, "/allowed");
}

TEST_F(Win32WebBrowserHostTest, NoNewWindowOpensAndOnlyTheUsersChoiceComesToTheView) {
  // Each case must come back cancelled with no new window object; only the clicked link's target,
  // the fifth argument and not the page in the fourth, is passed to the view.
  constexpr ULONG kUserInitiated = 0x2;
  const wchar_t* const kTarget = L"http://127.0.0.1:1/pop";
  struct Case {
    const char* what;
    DISPID event;
    ULONG flags;
    bool asked;
  };
  const Case cases[] = {
      {"a link with a target, clicked", DISPID_NEWWINDOW3, kUserInitiated, true},
      {"a script's pop-up", DISPID_NEWWINDOW3, 0, false},
      {"a new window without an address", DISPID_NEWWINDOW2, 0, false},
  };
  // allow_ is false so that asking leads to no navigation of its own.
  allow_ = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked_.clear();
    EventTexts texts;
    IDispatch* newWindow = nullptr;
    VARIANT newWindowOut = empty();
    V_VT(&newWindowOut) = VT_BYREF | VT_DISPATCH;
    V_DISPATCHREF(&newWindowOut) = &newWindow;
    VARIANT flags = empty();
    V_VT(&flags) = VT_UI4;
    V_UI4(&flags) = c.flags;
    const bool cancelled =
        c.event == DISPID_NEWWINDOW3
            ? raise(c.event, {newWindowOut, empty(), flags, texts.text(kPage), texts.text(kTarget)}, 1)
            : raise(c.event, {newWindowOut, empty()}, 1);
    pump();

    EXPECT_TRUE(cancelled);
    EXPECT_EQ(newWindow, nullptr);
    EXPECT_EQ(asked_, c.asked ? std::vector<std::wstring>{kTarget} : std::vector<std::wstring>{});
  }
}

TEST_F(Win32WebBrowserHostTest, APageCannotCloseTheView) {
  VARIANT isChild = empty();
  V_VT(&isChild) = VT_BOOL;
  V_BOOL(&isChild) = VARIANT_FALSE;
  // WindowClosing's second argument is its Cancel flag, which the host must set.
  EXPECT_TRUE(raise(DISPID_WINDOWCLOSING, {isChild, empty()}, 1));
}

// BeforeNavigate2 takes seven arguments with Cancel last, hence cancelAt 6.
TEST_F(Win32WebBrowserHostTest, FramesInsideThePageLoadWithoutBeingAsked) {
  allow_ = false;
  EventTexts texts;
  VARIANT url = texts.text(L"http://ads.example.com/frame");
  VARIANT none = empty();
  // Any object other than the view's own browser stands for a frame of the page.
  const VARIANT frame = dispatch(host_->eventSink());

  EXPECT_FALSE(raise(DISPID_BEFORENAVIGATE2,
                     {frame, EventTexts::reference(url), EventTexts::reference(none), EventTexts::reference(none),
                      EventTexts::reference(none), EventTexts::reference(none), empty()},
                     6));
  EXPECT_TRUE(asked_.empty());
}

TEST_F(Win32WebBrowserHostTest, AfterTeardownLateEventsAskNobodyAndLoadNothing) {
  // The sink is kept with its own reference so it can still be called after the host is released.
  sink_ = host_->eventSink();
  sink_->AddRef();
  current_ = nullptr;
  host_.reset();

  EventTexts texts;
  VARIANT url = texts.text(kPage);
  VARIANT none = empty();
  // With the host gone the late navigation is cancelled and the callback is not reached.
  EXPECT_TRUE(raise(DISPID_BEFORENAVIGATE2,
                    {dispatch(nullptr), EventTexts::reference(url), EventTexts::reference(none),
                     EventTexts::reference(none), EventTexts::reference(none), EventTexts::reference(none), empty()},
                    6));
  EXPECT_TRUE(asked_.empty());
  sink_->Release();
}

// requireHtmlEngine false lets the view use the browser control even without an HTML engine.
TEST_F(Win32WebViewTest, InBrowserModeTheControlFillsTheViewAndGoesAwayWithIt) {
  Win32WebView::Options options;
  options.requireHtmlEngine = false;
  view_ = Win32WebView::create(
      parent_, kPlace,
      [this](const std::wstring& url) {
        record_.asked.push_back(url);
        return false;
      },
      options);
  ASSERT_NE(view_, nullptr);
  ASSERT_EQ(view_->mode(), Win32WebView::Mode::browser);

  view_->navigate(kPage);
  // Unlike link mode, a navigation the program sets is asked about here; the callback refuses it,
  // yet the view's title still becomes the address.
  EXPECT_EQ(record_.asked, std::vector<std::wstring>{kPage});
  EXPECT_EQ(textOf(view_->hwnd()), kPage);

  ::SetFocus(view_->hwnd());
  ::MoveWindow(view_->hwnd(), 0, 0, 400, 300, TRUE);
  pump();
  const HWND browser = ::GetWindow(view_->hwnd(), GW_CHILD);
  ASSERT_NE(browser, nullptr);
  RECT area{};
  ::GetWindowRect(browser, &area);
  // After the resize the browser control fills the view exactly, 400 by 300.
  EXPECT_EQ(area.right - area.left, 400);
  EXPECT_EQ(area.bottom - area.top, 300);

  // At the end of the program the main window goes first and the view is released after it.
  ::DestroyWindow(parent_);
  EXPECT_EQ(view_->hwnd(), nullptr);
  view_->navigate(kPage);
  view_.reset();
  // The navigate after the parent is gone asked nobody, so the count stays at the first one.
  EXPECT_EQ(record_.asked.size(), 1u);
}

}  // namespace
}  // namespace k3
