// The shared state of the window stand-in and its control functions.
#include <chrono>

#include "platform/window/video_backend.h"
#include "platform/window/window_state.h"

namespace platformwindow {

// Built on first use and kept until the process ends; ResetWindowSystem replaces its contents but
// not the object.
WindowSystem& Windows() {
  static WindowSystem system;
  return system;
}

// Compares addresses without dereferencing, so a handle of a destroyed window simply finds no
// match.
WindowObject* FindWindowObject(HWND window) {
  if (!window) return nullptr;
  for (const auto& object : Windows().windows)
    if (object.get() == window) return object.get();
  return nullptr;
}

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowObject* object = FindWindowObject(window);
  if (!object) return 0;
  // The window's class stays valid here, because UnregisterClassA refuses a class whose windows
  // counter is above zero.
  return object->windowClass->description.lpfnWndProc(window, message, wParam, lParam);
}

// Only a change of state sends a message: wParam 1 to the window that becomes active, 0 to the
// active window that stops being so. Repeated calls with the same state send nothing.
void SetActiveWindow(HWND window, bool active) {
  WindowSystem& system = Windows();
  if (active && system.active != window) {
    system.active = window;
    SendToWindow(window, WM_ACTIVATEAPP, 1, 0);
  } else if (!active && system.active == window) {
    system.active = nullptr;
    SendToWindow(window, WM_ACTIVATEAPP, 0, 0);
  }
}

bool TakeFault(WindowFault fault) {
  // Reads and clears in one step, so each injected fault makes exactly one call fail.
  bool& armed = Windows().faults[static_cast<int>(fault)];
  const bool was = armed;
  armed = false;
  return was;
}

DWORD MessageTime() {
  static const auto start = std::chrono::steady_clock::now();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The count is cut to a DWORD, so it starts again from 0 after 2^32 ms, about 49.7 days.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void InjectWindowFault(WindowFault fault) { Windows().faults[static_cast<int>(fault)] = true; }
std::vector<MessageBoxCall> MessageBoxLog() { return Windows().messageBoxes; }
std::vector<std::string> DebugOutputLog() { return Windows().debugOutput; }
int LiveWindows() { return static_cast<int>(Windows().windows.size()); }

void ForgetFrames();  // presentation.cpp

void ResetWindowSystem() {
  WindowSystem& system = Windows();
  // Backend windows are closed before the state is replaced, because replacing it frees every
  // WindowObject; procedures get no WM_DESTROY.
  for (auto& window : system.windows) Backend().CloseWindow(*window);
  system = WindowSystem{};
  ForgetFrames();
}

}  // namespace platformwindow
