// The demo program: CDemoApp shows "logo.jpg" as a sprite centred at (400, 300), turning by
// one degree per frame while its scale swings between 0.05 and 5.
//
// The program's one object, theApp, and the entry points that use it (WinMain, WindowProc,
// main) live in demo_main.cpp only; what they do is here, applied to any CDemoApp, so it can
// be exercised without the global.
#pragma once

#include <string>

#include "app/base_app.h"
#include "app/sprite_wrapper.h"

namespace app {

// The start-up question. Yes: true, No: false. Cancel ends the process with exit code 5
// after an "aborted" box; a box that cannot be created ends it with exit code 10.
bool AskFullScreen();

class CDemoApp : public CD3DBaseApp {
 public:
  // Name, size, the full-screen answer (asked here, during static initialisation for theApp),
  // the icon group 101 and the arrow cursor.
  CDemoApp();

  void Update() override;
  void Render() override;
  void InitScene() override;
  void ReleaseScene() override;

  CD3DSprite sprite;
};

// What WinMain does with the application: Init and Run, any raised error reported through
// ReportException. Always 0.
int RunDemo(CDemoApp& app, HINSTANCE instance);

// What WindowProc does with the application's messages.
LRESULT HandleDemoMessage(CDemoApp& app, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The program's entry, called by main with the module's instance handle.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

}  // namespace app
