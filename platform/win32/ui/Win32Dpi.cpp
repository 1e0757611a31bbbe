/*
 * Finds the DPI of the screen, of monitors and of windows, preferring per-monitor functions that
 * are looked up once at run time and kept in a function-local static. Each query falls back to a
 * coarser source when a function is absent or fails, ending at the screen's LOGPIXELSY. Every DPI
 * that is returned passes through sane.
 */
#include "platform/win32/ui/Win32Dpi.h"

#include "platform/DisplayScale.h"
#include "platform/win32/base/Win32Owners.h"

namespace k3 {
namespace {

// MDT_EFFECTIVE_DPI of shellscalingapi.h, which the API level of the build leaves out.
constexpr int kEffectiveDpi = 0;

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using GetThreadDpiAwarenessContextFn = HANDLE(WINAPI*)();
using GetAwarenessFromDpiAwarenessContextFn = int(WINAPI*)(HANDLE);

// GetModuleHandleW is tried first so that a library already loaded is not loaded again. The result
// is null if either the library or the export is missing, so every caller tests the pointer. The
// cast through void* converts the FARPROC to the wanted pointer type.
template <class Function>
Function lookUp(const wchar_t* library, const char* name) {
  // user32 is always loaded; shcore is loaded once and stays for the process.
  HMODULE module = ::GetModuleHandleW(library);
  if (!module) module = ::LoadLibraryW(library);
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

struct DpiFunctions {
  GetDpiForMonitorFn forMonitor = lookUp<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  GetDpiForWindowFn forWindow = lookUp<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  AdjustWindowRectExForDpiFn adjust = lookUp<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  GetSystemMetricsForDpiFn metrics = lookUp<GetSystemMetricsForDpiFn>(L"user32.dll", "GetSystemMetricsForDpi");
  GetThreadDpiAwarenessContextFn threadContext =
      lookUp<GetThreadDpiAwarenessContextFn>(L"user32.dll", "GetThreadDpiAwarenessContext");
  GetAwarenessFromDpiAwarenessContextFn awareness =
      lookUp<GetAwarenessFromDpiAwarenessContextFn>(L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
};

const DpiFunctions& functions() {
  // A local static is initialised once, thread-safely, so all the lookups happen on the first
  // call.
  static const DpiFunctions found;
  return found;
}

// Values outside 48..960 are treated as bogus: 0 or 2000 become kDesignDpi, while 144 passes
// unchanged.
int sane(int dpi) { return dpi >= 48 && dpi <= 960 ? dpi : kDesignDpi; }

}  // namespace

int systemDpi() {
  const ScreenDc screen;
  return sane(::GetDeviceCaps(screen.get(), LOGPIXELSY));
}

int monitorDpi(HMONITOR monitor) {
  UINT x = 0;
  UINT y = 0;
  // Only the vertical DPI is used. A null monitor, a missing function or a failed call all fall
  // back to the system DPI.
  if (monitor && functions().forMonitor && SUCCEEDED(functions().forMonitor(monitor, kEffectiveDpi, &x, &y))) {
    return sane(static_cast<int>(y));
  }
  return systemDpi();
}

int windowDpi(HWND window) {
  if (functions().forWindow) {
    const UINT dpi = functions().forWindow(window);
    // GetDpiForWindow returns 0 for an invalid window, so that case drops to the DPI of the
    // nearest monitor, or of the primary one.
    if (dpi != 0) return sane(static_cast<int>(dpi));
  }
  return monitorDpi(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

RECT outerRectForDpi(const RECT& client, DWORD style, DWORD exStyle, int dpi) {
  RECT outer = client;
  if (functions().adjust && functions().adjust(&outer, style, FALSE, exStyle, static_cast<UINT>(dpi))) return outer;
  // Restores the input, since a failed call may have changed outer. The fallback frame is measured
  // at the system DPI and ignores dpi.
  outer = client;
  ::AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  return outer;
}

int systemMetricForDpi(int index, int dpi) {
  if (functions().metrics) return functions().metrics(index, static_cast<UINT>(dpi));
  // Scales the system-DPI metric proportionally, with rounding: a 17-pixel scroll bar at 96
  // becomes MulDiv(17, 144, 96) = 26 at 144.
  return ::MulDiv(::GetSystemMetrics(index), dpi, systemDpi());
}

std::wstring describeDpiSupport() {
  const DpiFunctions& f = functions();
  std::wstring text = L"system DPI " + std::to_wstring(systemDpi());
  text += f.forMonitor ? L", GetDpiForMonitor" : L", no GetDpiForMonitor";
  text += f.forWindow ? L", GetDpiForWindow" : L", no GetDpiForWindow";
  text += f.adjust ? L", AdjustWindowRectExForDpi" : L", no AdjustWindowRectExForDpi";
  text += f.metrics ? L", GetSystemMetricsForDpi" : L", no GetSystemMetricsForDpi";
  // The awareness is reported only when both functions exist, since one is useless without the
  // other.
  if (f.threadContext && f.awareness) {
    // 0 unaware, 1 system aware, 2 per-monitor aware.
    text += L", awareness " + std::to_wstring(f.awareness(f.threadContext()));
  }
  return text;
}

}  // namespace k3
