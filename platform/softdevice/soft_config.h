// Control of the software device for tests and scripted runs: capability profiles,
// injected failures, call counters and the count of live device objects.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/d3d8.h"

namespace softdevice {

// What one kind of adapter can do. Every listed format must be one of the format table's.
struct DeviceProfile {
  std::string_view name;
  std::string_view summary;
  DWORD textureCaps;
  DWORD maxTextureSize;  // width and height limit
  DWORD maxAspectRatio;  // 0: no limit
  DWORD maxVolumeExtent;
  DWORD srcBlendCaps;
  DWORD destBlendCaps;
  D3DFORMAT desktopFormat;                       // the display mode's format (windowed back buffer)
  bool everyTextureFormat;                       // accepts all formats of the format table
  std::span<const D3DFORMAT> textureFormats;     // otherwise exactly these
  std::span<const D3DFORMAT> fullScreenFormats;  // display formats CheckDeviceType accepts full screen
};

// The profile table in order; the first one is the default.
std::span<const DeviceProfile> Profiles();
// The largest texture side any profile takes.
DWORD LargestTextureSide();
// Chooses the profile later Direct3DCreate8 calls use; false (and no change) for an unknown name.
bool SelectProfile(std::string_view name);
// The selected profile, else the one named by PLENVORA_DEVICE, else the default. An unknown
// PLENVORA_DEVICE name falls back to the default with a note on stderr.
const DeviceProfile& ActiveProfile();

// Places where a failure can be injected.
enum class Fault {
  Direct3DCreate,      // Direct3DCreate8 returns null
  AdapterDisplayMode,  // IDirect3D8::GetAdapterDisplayMode
  CheckDeviceType,     // IDirect3D8::CheckDeviceType (optionally for one back-buffer format)
  CreateDevice,        // IDirect3D8::CreateDevice
  GetDeviceCaps,       // IDirect3D8::GetDeviceCaps and IDirect3DDevice8::GetDeviceCaps
  CreateTexture,       // IDirect3DDevice8::CreateTexture
  LockRect,            // IDirect3DSurface8::LockRect
  UpdateTexture,       // IDirect3DDevice8::UpdateTexture
  Count
};

struct FaultRule {
  HRESULT code = E_FAIL;              // the result the failing call returns
  unsigned skip = 0;                  // calls that still succeed before the failures start
  D3DFORMAT format = D3DFMT_UNKNOWN;  // CheckDeviceType: only this back-buffer format fails
};

// From now on (after rule.skip matching calls) every matching call fails with rule.code.
void InjectFault(Fault where, FaultRule rule = {});

// Calls the tests count.
enum class Call { CheckDeviceType, CreateDevice, CreateTexture, UpdateTexture, Clear, Present, DrawPrimitiveUP, Count };
unsigned CallCount(Call call);
// Back-buffer formats CheckDeviceType was asked about, in order.
std::vector<D3DFORMAT> DeviceTypeQueries();

// Direct3D objects, devices, textures and surfaces currently alive.
long LiveObjects();

// Forgets the profile selection, the injected faults and the counters (not the live count).
void Reset();

}  // namespace softdevice
