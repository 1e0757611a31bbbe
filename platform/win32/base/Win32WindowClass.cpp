#include "platform/win32/base/Win32WindowClass.h"

#include <string>

#include "platform/win32/base/Win32Error.h"

namespace k3 {

bool registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, const WindowClassLook& look) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = look.cursor;
  windowClass.hIcon = look.icon;
  windowClass.hbrBackground = look.background;
  windowClass.lpszClassName = name;
  if (::RegisterClassExW(&windowClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
  logLastError((L"RegisterClassExW(" + std::wstring(name) + L")").c_str());
  return false;
}

}  // namespace k3
