// The software device's IDirect3D8: one adapter shaped by a capability profile.
#pragma once

#include "api/d3d8.h"
#include "base/com_object.h"
#include "platform/softdevice/soft_config.h"
#include "platform/softdevice/soft_hooks.h"

namespace softdevice {

// Reference counting comes from base::ComObject; the destructor is private and only that base, a
// friend, destroys the object.
class SoftDirect3D final : public base::ComObject<SoftDirect3D, IDirect3D8> {
 public:
  // The profile is held by reference and passed on to each device, so it must outlive this object
  // and all of its devices.
  explicit SoftDirect3D(const DeviceProfile& profile) : profile_(profile) {}

  // This agrees with CheckAdapter, which accepts only D3DADAPTER_DEFAULT.
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override;

  // The profile's answers without counting or injected faults, for the device's own checks.
  const DeviceProfile& Profile() const { return profile_; }
  D3DDISPLAYMODE DisplayMode() const;
  bool TextureFormatSupported(D3DFORMAT format) const;
  D3DCAPS8 Caps() const;

 private:
  friend class base::ComObject<SoftDirect3D, IDirect3D8>;
  ~SoftDirect3D() = default;
  bool DisplayFormatSupported(D3DFORMAT format) const;
  HRESULT CompletePresentParameters(HWND focusWindow, D3DPRESENT_PARAMETERS& params) const;

  // Counts this object in the live-object count for as long as it exists.
  LiveObject live_;
  const DeviceProfile& profile_;
};

}  // namespace softdevice
