/*
 * Implements the frame's lifetime. Init builds the window, then the Direct3D object and device,
 * then the derived scene; Shutdown undoes them in reverse order. Run polls one message per pass,
 * calls Update and Render while active, and shuts down once quit is set. Start-up failures throw a
 * string literal, while release failures only show an error box.
 */
#include "app/base_app.h"

namespace app {

namespace {

constexpr UINT kErrorBoxStyle = MB_TOPMOST | MB_ICONERROR;

}  // namespace

CD3DBaseApp::CD3DBaseApp()
    : name("Sin Nombre"),
      width(0),
      height(0),
      fullScreen(false),
      hWnd(nullptr),
      hInstance(nullptr),
      hIcon(nullptr),
      hCursor(nullptr),
      active(false),  // set by Init; false until then so a loop run too early draws nothing
      quit(false),
      pD3D(nullptr),
      pDevice(nullptr) {}

void CD3DBaseApp::Init(HINSTANCE instance) {
  hInstance = instance;
  InitWindow();
  InitD3D();
  InitScene();
  // Set last, so a throw from any step leaves the frame inactive.
  active = true;
}

void CD3DBaseApp::Shutdown() {
  ReleaseScene();
  ReleaseD3D();
  ReleaseWindow();
  active = false;
}

void CD3DBaseApp::Run() {
  while (!quit) {
    // Takes at most one message per pass and never blocks, so Update and Render run between
    // messages.
    PumpMessage();
    if (active) {
      Update();
      Render();
    }
  }
  Shutdown();
}

void CD3DBaseApp::SetActive(bool isActive) { active = isActive; }

void CD3DBaseApp::ReportException(std::string message) {
  // Shutdown runs before the box appears, so the window and device are already gone when it shows.
  Shutdown();
  MessageBoxA(nullptr, message.c_str(), "An Exception has Occurred!!!", MB_ICONERROR);
}

void CD3DBaseApp::InitWindow() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = hInstance;
  windowClass.hIcon = hIcon;
  windowClass.hCursor = hCursor;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowClassName;
  if (!RegisterClassA(&windowClass)) throw "<CD3DBaseApp::InitWindow(void)>\nError registering window class";

  // The size is the outer size: in windowed mode the client area comes out smaller.
  const int windowWidth = fullScreen ? GetSystemMetrics(SM_CXSCREEN) : width;
  const int windowHeight = fullScreen ? GetSystemMetrics(SM_CYSCREEN) : height;
  const DWORD style = fullScreen ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  hWnd = CreateWindowExA(0, kWindowClassName, name.c_str(), style, 0, 0, windowWidth, windowHeight, nullptr, nullptr,
                         hInstance, nullptr);
  if (!hWnd) throw "<CD3DBaseApp::InitWindow(void)>\nError abriendo la ventana";
  ShowWindow(hWnd, SW_SHOW);
  UpdateWindow(hWnd);
  SetFocus(hWnd);
}

void CD3DBaseApp::ReleaseWindow() {
  // After DestroyWindow, the loop dispatches every message still queued, so none is left over for
  // a class about to be unregistered.
  if (hWnd) {
    if (DestroyWindow(hWnd)) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    } else {
      MessageBoxA(nullptr, "Fallo en la destrucci\xF3n de ventana", name.c_str(), kErrorBoxStyle);
    }
    hWnd = nullptr;
  }
  // This runs even when no window exists, so a Shutdown after a failed InitWindow still tries to
  // unregister the class.
  if (!UnregisterClassA(kWindowClassName, hInstance))
    MessageBoxA(nullptr, "Fallo en el retiro de registro", name.c_str(), kErrorBoxStyle);
}

HRESULT CD3DBaseApp::InitD3D() {
  pD3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (!pD3D) throw "<CD3DBaseApp::InitD3D(void)>\nError intentando crear Direct 3D";

  D3DDISPLAYMODE mode{};
  if (FAILED(pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
    throw "<CD3DBaseApp::InitD3D(void)>\nError capturando el modo de video";

  D3DPRESENT_PARAMETERS params{};
  if (fullScreen) {
    params.BackBufferWidth = static_cast<UINT>(width);
    params.BackBufferHeight = static_cast<UINT>(height);
    params.BackBufferFormat = GetGraphMode();
  } else {
    params.BackBufferFormat = mode.Format;  // 0 x 0: the device takes the client size
  }
  params.BackBufferCount = 2;
  params.MultiSampleType = D3DMULTISAMPLE_NONE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = hWnd;
  params.Windowed = fullScreen ? 0 : 1;

  // On success pDevice holds the device's one reference, which ReleaseD3D gives back.
  const HRESULT hr = pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                        &params, &pDevice);
  if (FAILED(hr)) throw "<CD3DBaseApp::InitD3D(void)>\nError creando el dispositivo de Direct 3D";
  return hr;
}

void CD3DBaseApp::ReleaseD3D() {
  // The device is released before the Direct3D object that created it. Each pointer is nulled, so
  // a second call does nothing.
  if (pDevice) {
    pDevice->Release();
    pDevice = nullptr;
  }
  if (pD3D) {
    pD3D->Release();
    pD3D = nullptr;
  }
}

D3DFORMAT CD3DBaseApp::GetGraphMode() {
  // R5G6B5 first; X1R5G5B5 only when it is refused.
  for (const D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5})
    if (SUCCEEDED(pD3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, format, 0))) return format;
  throw "<CD3DBaseApp::GetGraphMode(void)>\nNo se pudo encontrar un modo de video adecuado.";
}

HRESULT CD3DBaseApp::ClearBackBuffer(D3DCOLOR color) {
  // Count 0 with null rects clears the whole target. With only D3DCLEAR_TARGET, the 1.0 z and 0
  // stencil are not applied.
  return pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
}

void CD3DBaseApp::PumpMessage() {
  MSG msg;
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace app
