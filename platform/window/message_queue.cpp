// The thread's message queue: posting, the non-blocking pump and default handling.
#include "platform/window/video_backend.h"
#include "platform/window/window_state.h"

using namespace platformwindow;

namespace {

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window && msg.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

}  // namespace

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !FindWindowObject(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Windows().queue.push_back(MSG{window, message, wParam, lParam, MessageTime(), POINT{0, 0}});
  return 1;
}

void PostQuitMessage(int exitCode) {
  Windows().quitPosted = true;
  Windows().quitCode = exitCode;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return 0;
  Backend().PollEvents();
  WindowSystem& system = Windows();
  for (auto it = system.queue.begin(); it != system.queue.end(); ++it) {
    if (!Matches(*it, window, filterMin, filterMax)) continue;
    *msg = *it;
    if (removeFlags & PM_REMOVE) system.queue.erase(it);
    return 1;
  }
  // WM_QUIT comes once the queue holds nothing else for the caller.
  if (system.quitPosted && Matches(MSG{window, WM_QUIT, 0, 0, 0, {}}, window, filterMin, filterMax)) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(system.quitCode), 0, MessageTime(), POINT{0, 0}};
    if (removeFlags & PM_REMOVE) system.quitPosted = false;
    return 1;
  }
  return 0;
}

// Key messages would become WM_CHAR here; nothing in the system reads characters.
BOOL TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  return SendToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    DestroyWindow(window);
  } else if (message == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
    SendToWindow(window, WM_CLOSE, 0, 0);  // Alt+F4 is the system menu's Close
  }
  return 0;
}
