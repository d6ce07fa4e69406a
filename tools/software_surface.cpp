#include "tools/software_surface.h"

#include <cstdlib>

namespace {

constexpr char kWindowClass[] = "plenvora-tex";

LRESULT ToolWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HRESULT SoftwareSurface::Create(std::uint32_t width, std::uint32_t height) {
  setenv("PLENVORA_VIDEO", "headless", 1);
  d3d_ = ComRef<IDirect3D8>(Direct3DCreate8(D3D_SDK_VERSION));
  if (!d3d_) return E_FAIL;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ToolWindowProc;
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassA(&windowClass) == 0) return HRESULT_FROM_WIN32(GetLastError());
  window_ = CreateWindowExA(0, kWindowClass, kWindowClass, WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                            nullptr, nullptr);
  if (window_ == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  D3DDISPLAYMODE mode{};
  if (const HRESULT hr = d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode); FAILED(hr)) return hr;
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferFormat = mode.Format;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window_;
  params.Windowed = 1;
  if (const HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, device_.Out());
      FAILED(hr))
    return hr;
  if (const HRESULT hr = device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, texture_.Out());
      FAILED(hr))
    return hr;
  return texture_->GetSurfaceLevel(0, surface_.Out());
}

SoftwareSurface::~SoftwareSurface() {
  surface_.Reset();
  texture_.Reset();
  device_.Reset();
  d3d_.Reset();
  if (window_ != nullptr) DestroyWindow(window_);
  UnregisterClassA(kWindowClass, nullptr);
}
