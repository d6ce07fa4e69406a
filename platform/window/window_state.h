// The window stand-in's own state: classes, windows, the thread's message queue and the
// activation, shared by the files that implement the Win32 window functions.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "api/win32.h"
#include "platform/window/window_control.h"

namespace platformwindow {

struct WindowClass {
  std::string name;  // Windows-1252
  HINSTANCE instance = nullptr;
  WNDCLASSA description{};
  ATOM atom = 0;
  int windows = 0;
};

// What a video backend keeps for one of its windows.
struct BackendWindowData {
  virtual ~BackendWindowData() = default;
};

}  // namespace platformwindow

// The object behind an HWND.
struct WindowObject {
  platformwindow::WindowClass* windowClass = nullptr;
  std::string caption;  // Windows-1252
  DWORD style = 0;
  RECT outer{};
  bool visible = false;
  bool destroying = false;  // between WM_DESTROY and the end of DestroyWindow
  std::unique_ptr<platformwindow::BackendWindowData> backend;
};

namespace platformwindow {

struct WindowSystem {
  std::list<WindowClass> classes;  // stable addresses: windows point at their class
  std::vector<std::unique_ptr<WindowObject>> windows;
  std::deque<MSG> queue;
  bool quitPosted = false;
  int quitCode = 0;
  HWND active = nullptr;
  HWND focus = nullptr;
  ATOM nextAtom = 0xC000;
  bool faults[static_cast<int>(WindowFault::Count)] = {};
  std::vector<MessageBoxCall> messageBoxes;
  std::vector<std::string> debugOutput;
};

WindowSystem& Windows();

// The class registered under that name (or atom) for that instance, or null.
WindowClass* FindWindowClass(LPCSTR name, HINSTANCE instance);

// The live window behind a handle, or null (a handle of a destroyed window is not dereferenced).
WindowObject* FindWindowObject(HWND window);
// Calls the window's procedure directly, as SendMessage does; 0 for a handle that is not a window.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the window the active one (or none when active is false), telling the procedures concerned
// with WM_ACTIVATEAPP.
void SetActiveWindow(HWND window, bool active);
// True once when the fault was injected (it then disarms).
bool TakeFault(WindowFault fault);
// Milliseconds since the first call, for MSG::time.
DWORD MessageTime();

}  // namespace platformwindow
