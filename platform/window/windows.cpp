// Top-level windows: creation, showing, focus, destruction and geometry.
#include <algorithm>

#include "platform/window/presentation.h"
#include "platform/window/video_backend.h"
#include "platform/window/window_frame.h"
#include "platform/window/window_state.h"

using namespace platformwindow;

namespace {

// Sets ERROR_INVALID_WINDOW_HANDLE for a null or unknown handle, so callers only return their
// failure value.
WindowObject* ValidWindow(HWND window) {
  WindowObject* object = FindWindowObject(window);
  if (!object) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return object;
}

// Clears the active and focus handles so neither refers to freed memory, and lowers the class
// counter so the class can be unregistered. Erasing the unique_ptr frees the object, so object
// must not be used after this.
void ForgetWindow(WindowObject* object) {
  WindowSystem& system = Windows();
  if (system.active == object) system.active = nullptr;
  if (system.focus == object) system.focus = nullptr;
  Backend().CloseWindow(*object);
  --object->windowClass->windows;
  std::erase_if(system.windows, [object](const auto& w) { return w.get() == object; });
}

}  // namespace

// The backend is asked on every call; any index other than the two screen sizes gives 0.
int GetSystemMetrics(int index) {
  int width = 0, height = 0;
  Backend().ScreenSize(&width, &height);
  if (index == SM_CXSCREEN) return width;
  if (index == SM_CYSCREEN) return height;
  return 0;
}

// The extended style, parent, menu and creation parameter are ignored. Negative sizes become 0, so
// x = 10 with width = -5 gives outer left and right both 10.
HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND,
                     HMENU, HINSTANCE instance, LPVOID) {
  WindowClass* windowClass = className ? FindWindowClass(className, instance) : nullptr;
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (TakeFault(WindowFault::CreateWindow)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto object = std::make_unique<WindowObject>();
  object->windowClass = windowClass;
  object->caption = windowName ? windowName : "";
  object->style = style;
  width = std::max(width, 0);
  height = std::max(height, 0);
  object->outer = RECT{x, y, x + width, y + height};
  int clientWidth = 0, clientHeight = 0;
  // The backend gets the client size, for example 632 by 446 for a 640 by 480 window with a sizing
  // border and title bar.
  ClientSizeFor(style, width, height, &clientWidth, &clientHeight);
  // On failure the window is not yet listed or counted, so there is nothing to undo.
  if (!Backend().OpenWindow(*object, clientWidth, clientHeight)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The handle is the object's address, which stays fixed when the vector of unique_ptrs grows.
  HWND window = object.get();
  // The counter and the list are updated before WM_CREATE, so the procedure can already use the
  // handle and DestroyWindow's cleanup stays balanced.
  ++windowClass->windows;
  Windows().windows.push_back(std::move(object));
  if (SendToWindow(window, WM_CREATE, 0, 0) == -1) {  // the procedure refused the window
    // DestroyWindow sends WM_DESTROY and WM_NCDESTROY even though creation failed.
    DestroyWindow(window);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return window;
}

// Any command other than SW_HIDE shows the window; the result is whether it was visible before.
BOOL ShowWindow(HWND window, int command) {
  WindowObject* object = ValidWindow(window);
  if (!object) return 0;
  const bool wasVisible = object->visible;
  object->visible = command != SW_HIDE;
  Backend().ShowWindow(*object, object->visible);
  // Showing a top-level window activates it; hiding the active one deactivates it.
  SetActiveWindow(window, object->visible);
  return wasVisible ? 1 : 0;
}

// Only checks the handle; no paint message is sent.
BOOL UpdateWindow(HWND window) { return ValidWindow(window) ? 1 : 0; }

// A null window clears the focus without deactivating anything; a valid one also becomes the
// active window.
HWND SetFocus(HWND window) {
  WindowSystem& system = Windows();
  if (window && !ValidWindow(window)) return nullptr;
  HWND previous = system.focus;
  system.focus = window;
  if (window) SetActiveWindow(window, true);
  return previous;
}

BOOL DestroyWindow(HWND window) {
  WindowObject* object = ValidWindow(window);
  if (!object) return 0;
  // Stops a procedure's DestroyWindow during WM_DESTROY or WM_NCDESTROY from destroying the same
  // window a second time.
  if (object->destroying) {  // a procedure asked again while its window is going
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (TakeFault(WindowFault::DestroyWindow)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  object->destroying = true;
  // Both messages go out while the window is still listed, so its procedure can still use the
  // handle; it is removed only afterwards.
  SendToWindow(window, WM_DESTROY, 0, 0);
  SendToWindow(window, WM_NCDESTROY, 0, 0);
  FlushScreenshot();
  ForgetWindow(object);
  return 1;
}

// Recomputed on each call from the outer rectangle and the style; the origin is always 0, 0.
BOOL GetClientRect(HWND window, RECT* rect) {
  WindowObject* object = ValidWindow(window);
  if (!object || !rect) return 0;
  int width = 0, height = 0;
  ClientSizeFor(object->style, object->outer.right - object->outer.left, object->outer.bottom - object->outer.top,
                &width, &height);
  *rect = RECT{0, 0, width, height};
  return 1;
}
