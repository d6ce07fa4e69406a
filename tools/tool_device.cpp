/*
 * Builds the one hidden window a run uses and a Direct3D 8 device on it. ToolWindow::Create
 * registers a class and opens a 64x64 window, recording each step so the destructor undoes only
 * what succeeded. ToolDevice::Create then needs that window's handle for a windowed HAL device
 * with software vertex processing.
 */
#include "tools/tool_device.h"

#include <cstdlib>

namespace tools {

namespace {

constexpr char kWindowClass[] = "plenvora-tex";

LRESULT ToolWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HRESULT ToolWindow::Create() {
  // Set before any device exists; the last argument 1 overwrites a value already in the
  // environment.
  setenv("PLENVORA_VIDEO", "headless", 1);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ToolWindowProc;
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassA(&windowClass) == 0) return HRESULT_FROM_WIN32(GetLastError());
  // Set before the window is created, so a failed CreateWindowExA still gets the class
  // unregistered.
  registered_ = true;
  window_ = CreateWindowExA(0, kWindowClass, kWindowClass, WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                            nullptr);
  return window_ != nullptr ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

// The window goes first, because a class cannot be unregistered while a window of it still exists.
ToolWindow::~ToolWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (registered_) UnregisterClassA(kWindowClass, nullptr);
}

HRESULT ToolDevice::Create(HWND window) {
  d3d_ = base::ComPtr<IDirect3D8>(Direct3DCreate8(D3D_SDK_VERSION));
  if (!d3d_) return E_FAIL;
  D3DDISPLAYMODE mode{};
  if (const HRESULT hr = d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode); FAILED(hr)) return hr;
  D3DPRESENT_PARAMETERS params{};
  // A windowed device uses the desktop's current format for its back buffer.
  params.BackBufferFormat = mode.Format;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window;
  params.Windowed = 1;
  return d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                            device_.Out());
}

}  // namespace tools
