// Software devices for the tool. One headless window serves the whole run; each job makes its
// own device on it, so jobs on different threads share nothing but that window.
#pragma once

#include "api/d3d8.h"
#include "base/com_ptr.h"

namespace tools {

// The window every device of the run is created for. Create and destroy it on the main thread,
// before the first device and after the last one. The tool never shows it: the run is headless.
class ToolWindow {
 public:
  ToolWindow() = default;
  ~ToolWindow();
  ToolWindow(const ToolWindow&) = delete;
  ToolWindow& operator=(const ToolWindow&) = delete;

  // S_OK or the failing call's result.
  HRESULT Create();
  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
  bool registered_ = false;
};

// A software device of the selected profile, windowed on the tool's window.
class ToolDevice {
 public:
  // S_OK or the failing call's result.
  HRESULT Create(HWND window);
  // The object keeps the reference.
  IDirect3DDevice8* Get() const { return device_.Get(); }

 private:
  base::ComPtr<IDirect3D8> d3d_;
  base::ComPtr<IDirect3DDevice8> device_;
};

}  // namespace tools
