// A stand-in program until the demo arrives: the application frame with a scene that only
// clears the window, ended by a key, a click or a close request.
#include <cstdlib>

#include "app/base_app.h"

namespace {

constexpr D3DCOLOR kBackground = 0xFFCEEDCD;

class CMinimalApp final : public CD3DBaseApp {
 public:
  CMinimalApp() {
    name = "Plenvora";
    width = 800;
    height = 600;
    hCursor = LoadCursorA(nullptr, IDC_ARROW);
  }
  void Update() override { ClearBackBuffer(kBackground); }
  void Render() override {
    pDevice->BeginScene();
    pDevice->EndScene();
    pDevice->Present(nullptr, nullptr, nullptr, nullptr);
  }
  void InitScene() override {}
  void ReleaseScene() override {}
};

CMinimalApp theApp;

}  // namespace

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATEAPP: theApp.SetActive(wParam == 1); break;
    case WM_DESTROY: PostQuitMessage(0); break;
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN: theApp.quit = true; return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int main() {
  try {
    theApp.Init(GetModuleHandleA(nullptr));
    theApp.Run();
  } catch (const char* text) {
    theApp.ReportException(text);
  }
  return EXIT_SUCCESS;
}
