// Control and observation of the window stand-in for tests and scripted runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/win32.h"

namespace platformwindow {

// Win32 calls that can be made to fail once.
enum class WindowFault {
  CreateWindow,     // CreateWindowExA returns null (ERROR_NOT_ENOUGH_MEMORY)
  DestroyWindow,    // DestroyWindow returns 0 (ERROR_ACCESS_DENIED); the window stays
  UnregisterClass,  // UnregisterClassA returns 0 (ERROR_ACCESS_DENIED); the class stays
  Count
};
void InjectWindowFault(WindowFault fault);

struct MessageBoxCall {
  HWND owner;
  std::string text;     // Windows-1252 bytes, as passed
  std::string caption;  // Windows-1252 bytes, as passed
  UINT type;
  int result;
};
// Every MessageBoxA call since the last reset.
std::vector<MessageBoxCall> MessageBoxLog();
// Every OutputDebugStringA text since the last reset.
std::vector<std::string> DebugOutputLog();

// The backend in use: "sdl" or "headless".
const char* BackendName();
// Windows that exist now.
int LiveWindows();
// Frames presented since the last reset, and the last one as 0xAARRGGBB pixels (row by row).
unsigned PresentedFrames();
bool LastPresentedFrame(std::vector<std::uint32_t>* pixels, std::uint32_t* width, std::uint32_t* height);

// Destroys every window without messages and forgets classes, queued messages, the quit
// request, faults, logs and frames. Registered resources and the backend stay.
void ResetWindowSystem();

}  // namespace platformwindow
