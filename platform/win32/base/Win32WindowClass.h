#pragma once
// Every window of ours is registered and bound to its object the same way: the class once per
// process, the object handed over in CreateWindowExW's last argument, kept in GWLP_USERDATA
// from WM_NCCREATE on and forgotten at WM_NCDESTROY, so no message reaches a gone object.
#include <windows.h>

namespace k3 {

// What a window class looks like besides its name and procedure; nulls leave it unset.
struct WindowClassLook {
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
  HBRUSH background = nullptr;
};

// Registers the class; a class already there (a second window or toolkit in one process)
// counts as registered.  False, with the failure logged, when it cannot be registered.
bool registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, const WindowClassLook& look = {});

// The object bound to `hwnd`, or null before WM_NCCREATE and after WM_NCDESTROY.
template <class Object>
Object* boundObject(HWND hwnd) {
  return reinterpret_cast<Object*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

inline void bindObject(HWND hwnd, void* object) {
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
}

// The procedure of a class whose windows each belong to an `Object` passed as the creation
// parameter.  Every message from WM_NCCREATE to WM_NCDESTROY, both included, goes to
// `Handle`; the binding is gone before WM_NCDESTROY is handled, so the object may be deleted
// there.  Messages before WM_NCCREATE (WM_GETMINMAXINFO) get the default handling.
template <class Object, LRESULT (Object::*Handle)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK boundWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) bindObject(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
  Object* object = boundObject<Object>(hwnd);
  if (message == WM_NCDESTROY) bindObject(hwnd, nullptr);
  if (!object) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  return (object->*Handle)(hwnd, message, wParam, lParam);
}

}  // namespace k3
