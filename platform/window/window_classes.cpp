// Window classes, stock objects, icons, cursors and the module handle.
#include <cstring>

#include "platform/window/resources.h"
#include "platform/window/window_state.h"

namespace platformwindow {
namespace {

// The variable's value is never read; only its fixed address is handed out, so every null-name
// call gets the same handle.
int g_programModule;  // its address is the program's module handle

// Stock objects by index (WHITE_BRUSH 0 .. NULL_BRUSH 5), and the standard cursors and icons.
constexpr int kStockObjectCount = 6;
// Handles are addresses of array elements, so each index has its own pointer that stays the same
// for the whole run.
int g_stockObjects[kStockObjectCount];
constexpr std::uintptr_t kFirstStandardId = 32512, kLastStandardId = 32651;
// One element for each id from 32512 to 32651 inclusive: 140 in all.
int g_standardHandles[kLastStandardId - kFirstStandardId + 1];

// An integer resource name is compared with atoms and any other name as a string; the instance
// must match as well, so one name under two instances gives two classes.
WindowClass* FindClass(LPCSTR name, HINSTANCE instance) {
  for (WindowClass& windowClass : Windows().classes) {
    const bool nameMatches = IS_INTRESOURCE(name)
                                 ? windowClass.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name))
                                 : windowClass.name == name;
    if (nameMatches && windowClass.instance == instance) return &windowClass;
  }
  return nullptr;
}

// A handle for a standard cursor or icon id (IDC_ARROW, IDI_APPLICATION…), or null.
void* StandardHandle(LPCSTR name) {
  const auto id = reinterpret_cast<std::uintptr_t>(name);
  // Id 32512 gives element 0 and 32651 element 139; a string name or an id outside the range gives
  // null.
  if (!IS_INTRESOURCE(name) || id < kFirstStandardId || id > kLastStandardId) return nullptr;
  return &g_standardHandles[id - kFirstStandardId];
}

}  // namespace

WindowClass* FindWindowClass(LPCSTR name, HINSTANCE instance) { return FindClass(name, instance); }

}  // namespace platformwindow

using namespace platformwindow;

ATOM RegisterClassA(const WNDCLASSA* wndClass) {
  if (!wndClass || !wndClass->lpfnWndProc || !wndClass->lpszClassName ||
      (!IS_INTRESOURCE(wndClass->lpszClassName) && !*wndClass->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // An integer name passes the first check, which cannot read it as a string, and is refused here.
  if (IS_INTRESOURCE(wndClass->lpszClassName)) {  // atoms name classes that already exist
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A name may be registered again for a different instance, but not twice for the same one.
  if (FindClass(wndClass->lpszClassName, wndClass->hInstance)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowSystem& system = Windows();
  // The list keeps this address valid while other classes are added or removed, and windows point
  // at it.
  WindowClass& added = system.classes.emplace_back();
  added.name = wndClass->lpszClassName;
  added.instance = wndClass->hInstance;
  added.description = *wndClass;
  // The class name is kept as a std::string copy; the menu name is not kept.
  added.description.lpszClassName = nullptr;  // the caller's string need not outlive the call
  added.description.lpszMenuName = nullptr;
  // Atoms count up from the system's starting value and are not reused until ResetWindowSystem.
  added.atom = system.nextAtom++;
  return added.atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  WindowClass* found = className ? FindClass(className, instance) : nullptr;
  if (!found) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return 0;
  }
  // The windows counter rises in CreateWindowExA and falls when a window is forgotten, so a class
  // cannot go while a window points at it.
  if (found->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return 0;
  }
  // The fault is checked after the other refusals, so only a call that would otherwise succeed
  // uses it up.
  if (TakeFault(WindowFault::UnregisterClass)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  Windows().classes.remove_if([found](const WindowClass& c) { return &c == found; });
  return 1;
}

// Indices 0 to 5 give distinct pointers; any other index gives null.
HGDIOBJ GetStockObject(int object) {
  return object >= 0 && object < kStockObjectCount ? &g_stockObjects[object] : nullptr;
}

// A null instance gives a standard icon; a program instance with an integer id is looked up among
// its icon groups; a string name with an instance is not looked up and fails.
HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!instance) {
    if (void* standard = StandardHandle(name)) return standard;
  } else if (IS_INTRESOURCE(name)) {
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    if (HICON icon = FindIconGroup(instance, id)) return icon;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!instance)
    if (void* standard = StandardHandle(name)) return standard;
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);  // the program carries no cursors of its own
  return nullptr;
}

// Only a null name, the program itself, is known; any named module fails.
HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return &g_programModule;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}
