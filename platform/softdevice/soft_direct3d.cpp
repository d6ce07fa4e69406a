/*
 * Answers the IDirect3D8 queries of a single adapter from a DeviceProfile and creates SoftDevice
 * objects. Most public calls check the adapter and device type, then ask ShouldFail whether an
 * injected fault applies, and only then answer from the profile. DisplayMode,
 * TextureFormatSupported and Caps give the same answers without counting or faults, for the
 * device's own use. CreateDevice completes and validates a copy of the caller's present parameters
 * and writes it back only once the device exists. Direct3DCreate8 is the entry point and returns
 * null for a wrong SDK version, an injected fault or a failed allocation.
 */
#include "platform/softdevice/soft_direct3d.h"

#include <algorithm>
#include <new>

#include "api/win32.h"
#include "platform/softdevice/soft_device.h"
#include "platform/softdevice/surface_layout.h"
#include "platform/window/back_buffer_formats.h"

namespace softdevice {
namespace {

constexpr UINT kRefreshRate = 60;
// CompletePresentParameters refuses more back buffers than this and turns a request for zero into
// one.
constexpr UINT kMaxBackBufferCount = 3;
// Formats a render-target texture can have.
constexpr D3DFORMAT kRenderTargetFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};

// Works on C arrays and standard containers alike through std::begin and std::end, with a linear
// search.
template <class Range>
bool Contains(const Range& range, D3DFORMAT format) {
  return std::find(std::begin(range), std::end(range), format) != std::end(range);
}

// Adapter 0 is the only one; another device type than HAL is not installed.
HRESULT CheckAdapter(UINT adapter, D3DDEVTYPE type) {
  // The adapter is checked first, so a wrong adapter gives D3DERR_INVALIDCALL even when the device
  // type is also wrong.
  if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  return type == D3DDEVTYPE_HAL ? S_OK : D3DERR_NOTAVAILABLE;
}

}  // namespace

D3DDISPLAYMODE SoftDirect3D::DisplayMode() const {
  // The size is read from the screen metrics on each call, so it follows desktop resolution
  // changes; the format always comes from the profile.
  return D3DDISPLAYMODE{static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN)),
                        static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN)), kRefreshRate, profile_.desktopFormat};
}

bool SoftDirect3D::TextureFormatSupported(D3DFORMAT format) const {
  // A 1 x 1 layout only tests whether the format table knows the format, so everyTextureFormat
  // cannot admit a format the table lacks.
  if (LayoutSurface(format, 1, 1) == std::nullopt) return false;  // not a format of the table
  return profile_.everyTextureFormat || Contains(profile_.textureFormats, format);
}

bool SoftDirect3D::DisplayFormatSupported(D3DFORMAT format) const {
  // The desktop format passes even when fullScreenFormats does not list it.
  return format == profile_.desktopFormat || Contains(profile_.fullScreenFormats, format);
}

D3DCAPS8 SoftDirect3D::Caps() const {
  // Value-initialized, so every capability not set below reads as zero.
  D3DCAPS8 caps{};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
  caps.SrcBlendCaps = profile_.srcBlendCaps;
  caps.DestBlendCaps = profile_.destBlendCaps;
  caps.AlphaCmpCaps = 0xFF;  // every comparison
  caps.TextureCaps = profile_.textureCaps;
  caps.TextureFilterCaps = 0x0303;  // point and linear, minification and magnification
  caps.TextureAddressCaps = 0x7;    // wrap, mirror, clamp
  caps.MaxTextureWidth = profile_.maxTextureSize;
  caps.MaxTextureHeight = profile_.maxTextureSize;
  caps.MaxVolumeExtent = profile_.maxVolumeExtent;
  caps.MaxTextureAspectRatio = profile_.maxAspectRatio;
  caps.MaxSimultaneousTextures = 1;
  caps.MaxPrimitiveCount = kMaxPrimitiveCount;
  return caps;
}

HRESULT SoftDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  // The device type is not checked here, and a null mode is refused before fault injection, so an
  // injected fault never hides D3DERR_INVALIDCALL.
  if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
  HRESULT injected;
  if (ShouldFail(Fault::AdapterDisplayMode, &injected)) return injected;
  *mode = DisplayMode();
  return S_OK;
}

HRESULT SoftDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                      D3DFORMAT backBufferFormat, BOOL windowed) {
  // Counting and recording come before any check, so invalid queries are counted and recorded too.
  CountCall(Call::CheckDeviceType);
  RecordDeviceTypeQuery(backBufferFormat);
  if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
  HRESULT injected;
  if (ShouldFail(Fault::CheckDeviceType, &injected, backBufferFormat)) return injected;
  // Unlike DisplayFormatSupported, a full-screen query does not accept the desktop format unless
  // fullScreenFormats lists it.
  const bool displayOk =
      windowed ? displayFormat == profile_.desktopFormat : Contains(profile_.fullScreenFormats, displayFormat);
  // A back buffer matches the display, or adds alpha to a 32-bit display.
  const bool backOk =
      backBufferFormat == displayFormat || (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8);
  return displayOk && backOk ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
  if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
  // Any usage bit other than render target or depth-stencil is a caller error and is refused
  // before the formats are examined.
  if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  if (!DisplayFormatSupported(adapterFormat)) return D3DERR_NOTAVAILABLE;
  if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_NOTAVAILABLE;  // the software device has no depth buffers
  if (!TextureFormatSupported(checkFormat)) return D3DERR_NOTAVAILABLE;
  // A format that passes as a texture format can still fail as a render target when it is not one
  // of the four listed.
  if ((usage & D3DUSAGE_RENDERTARGET) && !Contains(kRenderTargetFormats, checkFormat)) return D3DERR_NOTAVAILABLE;
  // Resource types the profile's capabilities allow, by the capability bit each needs (0: always).
  struct TypeRule {
    D3DRESOURCETYPE type;
    DWORD capability;
  };
  // With a capability of 0 the mask test (caps & 0) == 0 always holds; a cube texture passes only
  // when the profile's textureCaps has the cube map bit.
  static constexpr TypeRule kTypes[] = {{D3DRTYPE_SURFACE, 0},
                                        {D3DRTYPE_TEXTURE, 0},
                                        {D3DRTYPE_CUBETEXTURE, D3DPTEXTURECAPS_CUBEMAP},
                                        {D3DRTYPE_VOLUMETEXTURE, D3DPTEXTURECAPS_VOLUMEMAP}};
  for (const TypeRule& rule : kTypes)
    if (rule.type == resourceType)
      return (profile_.textureCaps & rule.capability) == rule.capability ? S_OK : D3DERR_NOTAVAILABLE;
  // Resource types not in the table, such as vertex buffers, are never available.
  return D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
  HRESULT injected;
  if (ShouldFail(Fault::GetDeviceCaps, &injected)) return injected;
  *caps = Caps();
  return S_OK;
}

// Fills in what the caller left to the device (windowed size and format, buffer count) and
// refuses what it cannot do.
HRESULT SoftDirect3D::CompletePresentParameters(HWND focusWindow, D3DPRESENT_PARAMETERS& params) const {
  // The focus window stands in for a missing device window; with neither, the call fails.
  if (!params.hDeviceWindow) params.hDeviceWindow = focusWindow;
  if (!params.hDeviceWindow) return D3DERR_INVALIDCALL;
  if (params.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  // Accepts the contiguous range of swap effects from DISCARD through COPY.
  if (params.SwapEffect < D3DSWAPEFFECT_DISCARD || params.SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (params.EnableAutoDepthStencil) return D3DERR_NOTAVAILABLE;  // no depth buffers
  if (params.BackBufferCount > kMaxBackBufferCount) return D3DERR_INVALIDCALL;
  if (params.BackBufferCount == 0) params.BackBufferCount = 1;
  if (params.Windowed) {
    RECT client{};
    if (!GetClientRect(params.hDeviceWindow, &client)) return D3DERR_INVALIDCALL;
    // Zero sizes take the client area; a 640 x 480 client gives a 640 x 480 back buffer, and an
    // empty client area leaves 0, which the size check below refuses.
    if (params.BackBufferWidth == 0) params.BackBufferWidth = static_cast<UINT>(client.right - client.left);
    if (params.BackBufferHeight == 0) params.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
    if (params.BackBufferFormat == D3DFMT_UNKNOWN) params.BackBufferFormat = profile_.desktopFormat;
    if (params.BackBufferFormat != profile_.desktopFormat) return D3DERR_INVALIDCALL;
  } else if (!Contains(profile_.fullScreenFormats, params.BackBufferFormat)) {
    return D3DERR_INVALIDCALL;
  }
  if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0 || params.BackBufferWidth > kMaxSurfaceSide ||
      params.BackBufferHeight > kMaxSurfaceSide)
    return D3DERR_INVALIDCALL;
  // The window layer's back-buffer format table has the final say, even after the profile has
  // accepted the format.
  return platformwindow::FindBackBufferFormat(params.BackBufferFormat) ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT SoftDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
  CountCall(Call::CreateDevice);
  if (!params || !device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
  // Exactly one of the two flags must be set; with both set, processing equals their union and
  // matches neither, so the call is refused.
  const DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  HRESULT injected;
  // Faults are injected after the argument checks but before completion, so the caller's
  // parameters stay untouched.
  if (ShouldFail(Fault::CreateDevice, &injected)) return injected;
  // The completion works on a copy, so a refused or failed creation leaves the caller's structure
  // as it was.
  D3DPRESENT_PARAMETERS completed = *params;
  if (const HRESULT hr = CompletePresentParameters(focusWindow, completed); FAILED(hr)) return hr;
  try {
    *device = new SoftDevice(*this, profile_, completed);
  } catch (const std::bad_alloc&) {
    // *device is still null here, as set above.
    return E_OUTOFMEMORY;
  }
  *params = completed;  // the platform reports the sizes and format it chose
  return S_OK;
}

}  // namespace softdevice

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  HRESULT ignored;
  // The code from ShouldFail is discarded because this entry point can only report failure as
  // null.
  if (sdkVersion != D3D_SDK_VERSION || softdevice::ShouldFail(softdevice::Fault::Direct3DCreate, &ignored))
    return nullptr;
  // The nothrow form returns null instead of throwing when the object cannot be allocated.
  return new (std::nothrow) softdevice::SoftDirect3D(softdevice::ActiveProfile());
}
