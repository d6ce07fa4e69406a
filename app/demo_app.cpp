/*
 * CDemoApp fills in the frame's hooks. Construction asks for the full-screen mode and registers
 * the icon group before loading the icon from it. InitScene starts the shared sprite engine before
 * loading the logo. Each frame, Update clears the back buffer and advances the animation, and
 * Render draws the sprite at the window centre. Window messages are looked up in a small rule
 * table whose actions work on the application passed in. The growing flag lives at file scope, so
 * every CDemoApp shares one scale direction.
 */
#include "app/demo_app.h"

#include <cstdlib>

#include "app/asset_path.h"
#include "app/demo_animation.h"
#include "app/demo_icons.h"

namespace app {

namespace {

constexpr D3DCOLOR kBackground = 0xFFCEEDCD;
constexpr float kCentreX = 400.0f;
constexpr float kCentreY = 300.0f;
constexpr const char* kLogoFile = "logo.jpg";

// Direction of the scale animation, shared by the program's one application.
bool growing = true;

constexpr int kExitCancelled = 5;
constexpr int kExitNoBox = 10;

[[noreturn]] void EndProcess(int code) { std::exit(code); }  // runs the exit-time handlers registered so far

void RequestQuit(CDemoApp& app, WPARAM) { app.quit = true; }
void FollowActivation(CDemoApp& app, WPARAM wParam) { app.SetActive(wParam == 1); }
void EndMessageLoop(CDemoApp&, WPARAM) { PostQuitMessage(0); }

struct MessageRule {
  UINT message;
  void (*action)(CDemoApp&, WPARAM);
  bool defaultProcessing;  // false: the message is answered with 0
};

// Every other message goes to DefWindowProcA untouched.
constexpr MessageRule kMessageRules[] = {
    {WM_ACTIVATEAPP, FollowActivation, true}, {WM_DESTROY, EndMessageLoop, true},   {WM_CLOSE, RequestQuit, false},
    {WM_KEYDOWN, RequestQuit, false},         {WM_LBUTTONDOWN, RequestQuit, false},
};

}  // namespace

bool AskFullScreen() {
  const int answer = MessageBoxA(nullptr, "Desea ejecutar en Pantalla Completa?", "Modo de Ejecuci\xF3n",
                                 MB_YESNOCANCEL | MB_ICONQUESTION);
  // Cancel ends the process here, before any window or device exists.
  if (answer == IDCANCEL) {
    MessageBoxA(nullptr, "Ejecuci\xF3n Abortada", "Abortar", MB_OK);
    EndProcess(kExitCancelled);
  }
  // MessageBoxA returns 0 when the box could not be created, and that case ends the process as
  // well.
  if (answer == 0) {
    OutputDebugStringA("No se pudo crear cuadro de dialogo");
    EndProcess(kExitNoBox);
  }
  return answer == IDYES;
}

CDemoApp::CDemoApp() {
  name = "Plenvora";
  width = 800;
  height = 600;
  fullScreen = AskFullScreen();
  const HMODULE module = GetModuleHandleA(nullptr);
  // The group must be registered before LoadIconA looks it up by number.
  RegisterDemoIconGroup(module);
  hIcon = LoadIconA(module, MAKEINTRESOURCEA(kDemoIconGroup));
  hCursor = LoadCursorA(nullptr, IDC_ARROW);
}

void CDemoApp::InitScene() {
  // Load raises Exception if the engine has not been started, so this call must come first.
  CD3DSprite::InitEngine(pDevice);
  sprite.Load(FindProgramAsset(kLogoFile).c_str(), 0);
  sprite.centered = true;
}

void CDemoApp::ReleaseScene() { CD3DSprite::ReleaseEngine(); }

void CDemoApp::Update() {
  ClearBackBuffer(kBackground);
  sprite.rotation = AdvanceRotation(sprite.rotation);
  AdvanceScale(sprite.scale, growing);
}

void CDemoApp::Render() {
  pDevice->BeginScene();
  sprite.Draw(kCentreX, kCentreY, 0);
  pDevice->EndScene();
  pDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

int RunDemo(CDemoApp& app, HINSTANCE instance) {
  try {
    app.Init(instance);
    app.Run();
  } catch (const Exception& error) {
    app.ReportException(error.message);
  } catch (const char* text) {
    app.ReportException(text);
  }
  return 0;
}

LRESULT HandleDemoMessage(CDemoApp& app, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The first matching rule acts. A rule with defaultProcessing false answers 0. Otherwise the
  // message still reaches DefWindowProcA, as WM_DESTROY does after posting the quit message.
  for (const MessageRule& rule : kMessageRules) {
    if (rule.message != message) continue;
    rule.action(app, wParam);
    if (!rule.defaultProcessing) return 0;
    break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace app
