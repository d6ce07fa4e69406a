// The program's entry: its one application object and the functions that reach it.
#include "app/demo_app.h"

namespace app {

// Constructed during static initialisation, so the start-up question comes before main.
CDemoApp theApp;

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleDemoMessage(theApp, window, message, wParam, lParam);
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunDemo(theApp, instance); }

}  // namespace app

int main() {
  char noCommandLine[] = "";
  return app::WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOW);
}
