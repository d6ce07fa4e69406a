// CD3DBaseApp: the application frame. It owns the one top-level window and the Direct3D
// object and device, chooses the full-screen back-buffer format, runs the never-waiting main
// loop and reports fatal errors. A derived class supplies the four scene hooks; the
// application defines the window procedure `WindowProc` that the window class names.
//
// Start-up failures of InitWindow, InitD3D and GetGraphMode are raised as the message text
// itself (a `const char*`), which the entry function hands to ReportException.
#pragma once

#include <string>

#include "api/d3d8.h"
#include "api/win32.h"

namespace app {

// The window procedure of the class "Nuestra Ventana"; defined by the application.
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CD3DBaseApp {
 public:
  // Window class used for registration, creation and unregistration.
  static constexpr const char* kWindowClassName = "Nuestra Ventana";

  CD3DBaseApp();

  // Stores the instance, then InitWindow, InitD3D, InitScene, then active = true. A raised
  // error passes through; later steps do not run.
  void Init(HINSTANCE instance);
  // ReleaseScene, ReleaseD3D, ReleaseWindow, then active = false. Raises nothing.
  void Shutdown();

  virtual void Run();
  virtual void SetActive(bool isActive);
  virtual void ReportException(std::string message);
  virtual void Update() = 0;
  virtual void Render() = 0;
  virtual void InitScene() = 0;
  virtual void ReleaseScene() = 0;

  void InitWindow();
  void ReleaseWindow();
  HRESULT InitD3D();
  void ReleaseD3D();
  D3DFORMAT GetGraphMode();
  HRESULT ClearBackBuffer(D3DCOLOR color);
  void PumpMessage();

  // Fields in their documented order; the derived class and its window procedure write
  // name, width, height, fullScreen, hIcon, hCursor and quit.
  std::string name;
  INT width;
  INT height;
  bool fullScreen;

 protected:
  HWND hWnd;
  HINSTANCE hInstance;

 public:
  HICON hIcon;
  HCURSOR hCursor;

 protected:
  bool active;

 public:
  bool quit;

 protected:
  IDirect3D8* pD3D;           // one reference while set
  IDirect3DDevice8* pDevice;  // one reference while set

  // No virtual destructor, as the frame was designed; the application's one object is
  // destroyed as its own type.
  ~CD3DBaseApp() = default;
};

}  // namespace app
