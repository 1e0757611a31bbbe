#include "platform/win32/web/Win32WebBrowserHost.h"

#include <exdispid.h>
#include <mshtmhst.h>

#include <utility>

#include "platform/win32/base/Win32Error.h"

namespace k3 {
namespace {

// MSHTML's document object: the HTML engine itself.  Wine (without its Gecko engine) and
// stripped-down Windows installations create the browser control but have no engine behind it.
constexpr CLSID kHtmlDocument = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
// A flag of NewWindow3: the window comes from the user's click or key, not from a script.
constexpr DWORD kNewWindowUserInitiated = 0x2;

void logFailure(const wchar_t* what, HRESULT result) {
  ::SetLastError(static_cast<DWORD>(result));
  logLastError(what);
}

bool haveHtmlEngine() {
  ComPtr<IUnknown> document;
  return SUCCEEDED(::CoCreateInstance(kHtmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, document.putVoid()));
}

// An event's arguments come last to first; `index` counts from the first.
VARIANT* argument(DISPPARAMS& params, UINT index) {
  return index < params.cArgs ? &params.rgvarg[params.cArgs - 1 - index] : nullptr;
}

std::wstring textOf(const VARIANT* value) {
  if (!value) return {};
  if (V_VT(value) == (VT_BYREF | VT_VARIANT)) return textOf(V_VARIANTREF(value));
  if (V_VT(value) == VT_BSTR && V_BSTR(value)) return std::wstring(V_BSTR(value), ::SysStringLen(V_BSTR(value)));
  if (V_VT(value) == (VT_BYREF | VT_BSTR) && V_BSTRREF(value) && *V_BSTRREF(value)) {
    return std::wstring(*V_BSTRREF(value), ::SysStringLen(*V_BSTRREF(value)));
  }
  return {};
}

void cancel(VARIANT* flag) {
  if (flag && V_VT(flag) == (VT_BYREF | VT_BOOL) && V_BOOLREF(flag)) *V_BOOLREF(flag) = VARIANT_TRUE;
}

ULONG unsignedOf(const VARIANT* value) {
  if (!value) return 0;
  switch (V_VT(value)) {
    case VT_UI4:
      return V_UI4(value);
    case VT_I4:
      return static_cast<ULONG>(V_I4(value));
    default:
      return 0;
  }
}

ComPtr<IUnknown> identityOf(IUnknown* object) {
  ComPtr<IUnknown> identity;
  if (object) object->QueryInterface(IID_IUnknown, identity.putVoid());
  return identity;
}

}  // namespace

// The container side of the control, one COM object with one reference count.  The host owns
// one reference; the browser holds others and may call in until the host has closed it, so the
// host detaches it first and every call after that finds nothing to act on.
class Win32WebBrowserSite final : public IOleClientSite,
                                  public IOleInPlaceSite,
                                  public IOleInPlaceFrame,
                                  public IDocHostUIHandler,
                                  public IDispatch {
 public:
  Win32WebBrowserSite(HWND window, Win32WebBrowserHost::BeforeNavigate beforeNavigate)
      : window_(window), beforeNavigate_(std::move(beforeNavigate)) {}

  void attach(IOleInPlaceObject* inPlace, IUnknown* browser) {
    inPlace_ = inPlace;
    browserIdentity_ = identityOf(browser);
  }
  void detach() {
    window_ = nullptr;
    inPlace_ = nullptr;
    browserIdentity_.reset();
    activeObject_.reset();
    beforeNavigate_ = nullptr;
  }
  IOleInPlaceActiveObject* activeObject() const { return activeObject_.get(); }
  std::wstring takePendingNavigation() { return std::exchange(pendingNavigation_, {}); }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
      *object = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
      *object = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
      *object = static_cast<IOleInPlaceFrame*>(this);
    } else if (iid == IID_IDocHostUIHandler) {
      *object = static_cast<IDocHostUIHandler*>(this);
    } else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
      *object = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, for both the in-place site and the frame
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = window_;
    return window_ ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return window_ ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT place,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) override {
    if (!frame || !document || !place || !clip || !frameInfo) return E_POINTER;
    *frame = nullptr;
    *document = nullptr;
    if (!window_) return E_FAIL;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    ::GetClientRect(window_, place);
    *clip = *place;
    frameInfo->cb = sizeof *frameInfo;
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = ::GetAncestor(window_, GA_ROOT);
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT place) override {
    if (inPlace_ && place) inPlace_->SetObjectRects(place, place);
    return S_OK;
  }

  // IOleInPlaceUIWindow and IOleInPlaceFrame: a frame without menus or tool bars.
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS widths) override {
    return widths ? INPLACE_E_NOTOOLSPACE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) override {
    activeObject_.reset();
    if (active && window_) {
      active->AddRef();
      *activeObject_.put() = active;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler: no context menu, no border, no menus of the browser's own.
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!info || info->cbSize < sizeof *info) return E_INVALIDARG;
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DISABLE_HELP_MENU | DOCHOSTUIFLAG_THEME |
                    DOCHOSTUIFLAG_DPI_AWARE | DOCHOSTUIFLAG_LOCAL_MACHINE_ACCESS_CHECK;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    info->pchHostCss = nullptr;
    info->pchHostNS = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                   IOleInPlaceUIWindow*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (key) *key = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget** target) override {
    if (target) *target = nullptr;
    return E_NOTIMPL;
  }
  // The page gets no window.external of ours.
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override {
    if (external) *external = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override {
    if (translated) *translated = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** filtered) override {
    if (filtered) *filtered = nullptr;
    return S_FALSE;
  }

  // IDispatch: the browser's events
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    if (!params) return E_INVALIDARG;
    // The handlers below may end in a callback that destroys the view and with it the host's
    // reference to this object.
    AddRef();
    switch (member) {
      case DISPID_BEFORENAVIGATE2:
        onBeforeNavigate(*params);
        break;
      case DISPID_NEWWINDOW3:
        onNewWindow(*params);
        break;
      // Without an address, a new window cannot be offered to anyone.
      case DISPID_NEWWINDOW2:
        cancel(argument(*params, 1));
        break;
      // A page cannot close the view it lives in.
      case DISPID_WINDOWCLOSING:
        cancel(argument(*params, 1));
        break;
      default:
        break;
    }
    Release();
    return S_OK;
  }

 private:
  ~Win32WebBrowserSite() = default;

  // BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
  void onBeforeNavigate(DISPPARAMS& params) {
    if (params.cArgs < 7) return;
    const VARIANT* browser = argument(params, 0);
    // Frames inside the page load as part of it; only the view's own address is asked about.
    if (browser && V_VT(browser) == VT_DISPATCH && V_DISPATCH(browser) && browserIdentity_ &&
        identityOf(V_DISPATCH(browser)).get() != browserIdentity_.get()) {
      return;
    }
    const std::wstring url = textOf(argument(params, 1));
    // Detached: the view is going away; nothing more may load into it.
    const auto beforeNavigate = beforeNavigate_;
    if (!beforeNavigate || !beforeNavigate(url)) cancel(argument(params, 6));
  }

  // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
  void onNewWindow(DISPPARAMS& params) {
    if (params.cArgs < 5) return;
    // The page never gets a browser window of its own.  What the user asked for is opened as
    // the view's next address, which goes through the before-navigate check; a script's
    // pop-up is dropped.
    cancel(argument(params, 1));
    const std::wstring url = textOf(argument(params, 4));
    if (url.empty() || !window_ || !(unsignedOf(argument(params, 2)) & kNewWindowUserInitiated)) return;
    pendingNavigation_ = url;
    ::PostMessageW(window_, Win32WebBrowserHost::kNavigateLaterMessage, 0, 0);
  }

  ULONG references_ = 1;
  HWND window_;
  Win32WebBrowserHost::BeforeNavigate beforeNavigate_;
  IOleInPlaceObject* inPlace_ = nullptr;
  ComPtr<IUnknown> browserIdentity_;
  ComPtr<IOleInPlaceActiveObject> activeObject_;
  std::wstring pendingNavigation_;
};

bool ensureOleInitialized() {
  // OLE belongs to the thread; the program has one GUI thread and keeps OLE for its lifetime.
  thread_local int state = 0;
  if (state == 0) {
    const HRESULT result = ::OleInitialize(nullptr);
    state = SUCCEEDED(result) ? 1 : -1;
    if (FAILED(result)) logFailure(L"OleInitialize", result);
  }
  return state == 1;
}

std::unique_ptr<Win32WebBrowserHost> Win32WebBrowserHost::create(HWND window, BeforeNavigate beforeNavigate,
                                                                 bool requireHtmlEngine) {
  if (!window || !ensureOleInitialized()) return nullptr;
  if (requireHtmlEngine && !haveHtmlEngine()) return nullptr;
  std::unique_ptr<Win32WebBrowserHost> host(new Win32WebBrowserHost);
  if (!host->start(window, std::move(beforeNavigate))) return nullptr;
  return host;
}

bool Win32WebBrowserHost::start(HWND window, BeforeNavigate beforeNavigate) {
  window_ = window;
  *site_.put() = new Win32WebBrowserSite(window, std::move(beforeNavigate));
  HRESULT result =
      ::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, object_.putVoid());
  if (FAILED(result)) {
    logFailure(L"CoCreateInstance of the web browser", result);
    return false;
  }
  browser_ = object_.as<IWebBrowser2>(IID_IWebBrowser2);
  inPlace_ = object_.as<IOleInPlaceObject>(IID_IOleInPlaceObject);
  if (!browser_ || !inPlace_) return false;
  site_->attach(inPlace_.get(), browser_.get());

  result = object_->SetClientSite(static_cast<IOleClientSite*>(site_.get()));
  if (FAILED(result)) {
    logFailure(L"IOleObject::SetClientSite", result);
    return false;
  }
  ::OleSetContainedObject(object_.get(), TRUE);

  // The events first, so that not even the first navigation escapes the check.
  if (auto points = object_.as<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
    points->FindConnectionPoint(DIID_DWebBrowserEvents2, events_.put());
  }
  if (!events_ || FAILED(events_->Advise(static_cast<IDispatch*>(site_.get()), &eventsCookie_))) {
    ::OutputDebugStringW(L"k3: the web browser offers no navigation events\n");
    events_.reset();
    return false;
  }

  RECT area{};
  ::GetClientRect(window, &area);
  result =
      object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site_.get()), 0, window, &area);
  if (FAILED(result)) {
    logFailure(L"IOleObject::DoVerb in place", result);
    return false;
  }
  // Script errors of the page are the page's business, not dialogs over the program.
  browser_->put_Silent(VARIANT_TRUE);
  browser_->put_RegisterAsDropTarget(VARIANT_FALSE);
  resize(area);
  return true;
}

Win32WebBrowserHost::~Win32WebBrowserHost() {
  // Teardown runs opposite to start: no more callbacks, no more events, then the control lets go
  // of the site, and only then go the last references.
  if (site_) site_->detach();
  if (events_) {
    events_->Unadvise(eventsCookie_);
    events_.reset();
  }
  if (browser_) browser_->Stop();
  if (inPlace_) {
    inPlace_->InPlaceDeactivate();
    inPlace_.reset();
  }
  if (object_) {
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    ::OleSetContainedObject(object_.get(), FALSE);
  }
  browser_.reset();
  object_.reset();
  site_.reset();
}

void Win32WebBrowserHost::navigate(const std::wstring& url) {
  if (!browser_) return;
  VARIANT address;
  ::VariantInit(&address);
  V_VT(&address) = VT_BSTR;
  V_BSTR(&address) = ::SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
  if (!V_BSTR(&address)) return;
  VARIANT none;
  ::VariantInit(&none);
  const HRESULT result = browser_->Navigate2(&address, &none, &none, &none, &none);
  // A navigation cancelled by the check is not a failure.
  if (FAILED(result)) logFailure(L"IWebBrowser2::Navigate2", result);
  ::VariantClear(&address);
}

void Win32WebBrowserHost::navigateLater() {
  if (!site_) return;
  const std::wstring url = site_->takePendingNavigation();
  if (!url.empty()) navigate(url);
}

void Win32WebBrowserHost::resize(const RECT& area) {
  if (inPlace_) inPlace_->SetObjectRects(&area, &area);
}

void Win32WebBrowserHost::focus() {
  if (!object_ || !site_) return;
  RECT area{};
  ::GetClientRect(window_, &area);
  object_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, static_cast<IOleClientSite*>(site_.get()), 0, window_, &area);
}

IDispatch* Win32WebBrowserHost::eventSink() const { return static_cast<IDispatch*>(site_.get()); }

bool Win32WebBrowserHost::translateAccelerator(MSG& message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  if (!message.hwnd || !::IsChild(window_, message.hwnd)) return false;
  IOleInPlaceActiveObject* active = site_ ? site_->activeObject() : nullptr;
  return active && active->TranslateAccelerator(&message) == S_OK;
}

}  // namespace k3
