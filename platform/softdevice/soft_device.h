// The software device: a swap chain in memory, the states, state blocks, textures and the
// rasterizer behind IDirect3DDevice8.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "api/d3d8.h"
#include "platform/softdevice/device_state.h"
#include "platform/softdevice/rasterizer.h"
#include "platform/softdevice/soft_config.h"
#include "platform/softdevice/soft_surface.h"

namespace softdevice {

class SoftDirect3D;

// The device has two counts: references the program holds, and holds its own resources
// keep on it. Its states are let go when the first count reaches zero; the object itself
// goes when both have.
class SoftDevice final : public base::ComObject<SoftDevice, IDirect3DDevice8>, private SurfaceOwner {
 public:
  // `params` already validated and completed by the creator; `d3d` gets one reference.
  SoftDevice(SoftDirect3D& d3d, const DeviceProfile& profile, const D3DPRESENT_PARAMETERS& params);

  HRESULT GetDirect3D(IDirect3D8** d3d) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const RGNDATA* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT UpdateTexture(IDirect3DTexture8* source, IDirect3DTexture8* destination) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;
  HRESULT GetTexture(DWORD stage, IDirect3DTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;

  // For the device's resources.
  void Hold() { ++holds_; }
  void Unhold();
  void ForgetTexture(const void* identity) { rasterizer_.ForgetTexture(identity); }
  // *device receives one program reference; fails once the program has released the device.
  HRESULT ShareSelf(IDirect3DDevice8** device);
  // The program's last reference is gone: its states are let go (may destroy this object).
  void OnLastReference() { LetGoOfStates(); }

 private:
  ~SoftDevice();
  void LetGoOfStates();
  void DestroyIfUnused();
  // Applies a Set* call, or records it while a state block is being recorded.
  HRESULT SetState(const StateKey& key, StateValue value);

  void SurfaceInUse() override { Hold(); }
  void SurfaceIdle() override { Unhold(); }
  void SurfaceWritten() override {}
  HRESULT OwnerDevice(IDirect3DDevice8** device) override { return ShareSelf(device); }

  LiveObject live_;
  SoftDirect3D* d3d_;  // one reference while the device has program references
  const DeviceProfile& profile_;
  D3DPRESENT_PARAMETERS params_;
  std::vector<std::unique_ptr<SoftSurface>> backBuffers_;  // [0] is drawn into; Present rotates
  ULONG holds_ = 0;
  bool inScene_ = false;
  DeviceState state_;
  std::unique_ptr<StateBlock> recording_;
  std::map<DWORD, StateBlock> blocks_;
  DWORD nextBlockToken_ = 1;
  SoftRasterizer rasterizer_;
};

}  // namespace softdevice
