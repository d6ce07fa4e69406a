/*
 * Turns a texture request into sizes, a level count and a format the device accepts. It checks the
 * arguments, queries the device's caps and display mode, fills in default sizes and clamps them to
 * device limits. It then rounds the sizes as the caps and block formats require, counts the
 * levels, and tests format candidates against the device. Outputs are written only on success and
 * only through the pointers given.
 */
#include "texload/texture_request.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#include "base/com_ptr.h"
#include "pixel/format_table.h"

namespace texload {

namespace {

inline constexpr UINT kDefault = 0xFFFFFFFFu;
inline constexpr UINT kDefaultEdge = 256;
inline constexpr DWORD kKnownUsage = D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL;
// The largest power of two a 32-bit size can hold; rounding never goes beyond it.
inline constexpr std::uint64_t kLargestPowerOfTwo = 0x80000000u;

// Per-kind cap bits and resource type, so one code path serves plain, cube and volume textures.
struct KindCaps {
  DWORD powerOfTwoBit;
  DWORD mipBit;
  D3DRESOURCETYPE resourceType;
};

// Indexed by TextureKind.
constexpr KindCaps kKindCaps[] = {
    {D3DPTEXTURECAPS_POW2, D3DPTEXTURECAPS_MIPMAP, D3DRTYPE_TEXTURE},
    {D3DPTEXTURECAPS_CUBEMAP_POW2, D3DPTEXTURECAPS_MIPCUBEMAP, D3DRTYPE_CUBETEXTURE},
    {D3DPTEXTURECAPS_VOLUMEMAP_POW2, D3DPTEXTURECAPS_MIPVOLUMEMAP, D3DRTYPE_VOLUMETEXTURE},
};

UINT RoundUpToPowerOfTwo(UINT size) {
  // Computed in 64 bits so bit_ceil cannot overflow: 300 gives 512, and anything above 2^31 is
  // capped at 2^31.
  return static_cast<UINT>(std::min<std::uint64_t>(std::bit_ceil(std::uint64_t{size}), kLargestPowerOfTwo));
}

// The next multiple of `unit` at or above size, or the largest one a 32-bit size can hold.
UINT RoundUpToMultiple(UINT size, UINT unit) {
  // The largest multiple of unit at or below 0xFFFFFFFF; with unit 4 that is 0xFFFFFFFC. Size 5
  // with unit 4 rounds to 8.
  const std::uint64_t largest = 0xFFFFFFFFu - 0xFFFFFFFFu % unit;
  return static_cast<UINT>(std::min<std::uint64_t>((std::uint64_t{size} + unit - 1) / unit * unit, largest));
}

// Clamps value to limit * factor, computed without 32-bit overflow.
UINT ClampToMultiple(UINT value, UINT limit, UINT factor) {
  return static_cast<UINT>(std::min<std::uint64_t>(value, std::uint64_t{limit} * factor));
}

struct Extent {
  UINT w, h, d;
};

Extent DefaultExtent(const UINT* width, const UINT* height, const UINT* depth, TextureKind kind) {
  Extent e{width ? *width : kDefault, height ? *height : kDefault, depth ? *depth : kDefault};
  // A missing side takes the other side's value, or 256 when both are missing; zero sizes then
  // become 1.
  if (e.w == kDefault && e.h == kDefault) {
    e.w = e.h = kDefaultEdge;
  } else if (e.w == kDefault) {
    e.w = e.h;
  } else if (e.h == kDefault) {
    e.h = e.w;
  }
  e.w = std::max<UINT>(e.w, 1);
  e.h = std::max<UINT>(e.h, 1);
  // Cube faces are square, so both sides take the larger one.
  if (kind == TextureKind::CubeTexture) e.w = e.h = std::max(e.w, e.h);
  if (e.d == kDefault || e.d == 0) e.d = 1;
  return e;
}

void ClampToDevice(Extent& e, const D3DCAPS8& caps, TextureKind kind) {
  if (kind == TextureKind::VolumeTexture) {
    e.d = std::min(e.d, caps.MaxVolumeExtent);
    e.w = std::min(e.w, caps.MaxVolumeExtent);
    e.h = std::min(e.h, caps.MaxVolumeExtent);
    return;
  }
  e.w = std::min(e.w, caps.MaxTextureWidth);
  e.h = std::min(e.h, caps.MaxTextureHeight);
  if (kind != TextureKind::Texture) return;
  // Square-only caps act as an aspect ratio of 1, and a ratio of 0 applies no limit. Width is
  // clamped first, so height is clamped against the already clamped width: 1024 x 16 with ratio 8
  // gives width 128 and height 16.
  const UINT aspect = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : caps.MaxTextureAspectRatio;
  if (aspect == 0) return;
  e.w = ClampToMultiple(e.w, e.h, aspect);
  e.h = ClampToMultiple(e.h, e.w, aspect);
}

UINT LevelCount(const UINT* requested, const Extent& e, const D3DCAPS8& caps, const KindCaps& kindCaps,
                TextureKind kind) {
  // Mips need device support and power-of-two sizes in every dimension; otherwise there is one
  // level.
  const bool powersOfTwo = std::has_single_bit(e.w) && std::has_single_bit(e.h) && std::has_single_bit(e.d);
  if (!(caps.TextureCaps & kindCaps.mipBit) || !powersOfTwo) return 1;
  UINT largest = std::max(e.w, e.h);
  if (kind == TextureKind::VolumeTexture) largest = std::max(largest, e.d);
  // For a power of two the trailing zero count is its log2: a largest side of 256 gives 9 levels
  // (256 down to 1). Zero, the default, or more than that gives the full chain.
  const UINT full = 1 + static_cast<UINT>(std::countr_zero(largest));
  const UINT levels = requested ? *requested : kDefault;
  return (levels == 0 || levels > full) ? full : levels;
}

}  // namespace

HRESULT ResolveTextureRequest(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* depth, UINT* levels,
                              DWORD usage, D3DFORMAT* format, D3DPOOL pool, TextureKind kind) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  if (usage == kDefault) usage = 0;
  // Only render-target and depth-stencil usage is accepted, after 0xFFFFFFFF is taken as 0; volume
  // textures accept no usage.
  if ((usage & ~kKnownUsage) != 0) return D3DERR_INVALIDCALL;
  if (static_cast<DWORD>(kind) >= std::size(kKindCaps)) return D3DERR_INVALIDCALL;
  if (kind == TextureKind::VolumeTexture && usage != 0) return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  const KindCaps& kindCaps = kKindCaps[static_cast<DWORD>(kind)];

  // A query that fails leaves nothing to work with, so its failure ends the request.
  base::ComPtr<IDirect3D8> d3d;
  HRESULT hr = device->GetDirect3D(d3d.Out());
  if (FAILED(hr)) return hr;
  if (!d3d) return D3DERR_INVALIDCALL;
  D3DCAPS8 caps{};
  if (FAILED(hr = device->GetDeviceCaps(&caps))) return hr;
  D3DDISPLAYMODE mode{};
  if (FAILED(hr = device->GetDisplayMode(&mode))) return hr;

  const D3DFORMAT requestedFormat = format ? *format : D3DFMT_UNKNOWN;
  Extent e = DefaultExtent(width, height, depth, kind);
  ClampToDevice(e, caps, kind);
  if (caps.TextureCaps & kindCaps.powerOfTwoBit) {
    e.w = RoundUpToPowerOfTwo(e.w);
    e.h = RoundUpToPowerOfTwo(e.h);
    e.d = RoundUpToPowerOfTwo(e.d);
  }
  if (pixel::IsBlockCompressed(requestedFormat)) {  // a block texture holds whole blocks
    const pixel::BlockShape& block = pixel::BlockShapeOf(requestedFormat);
    e.w = RoundUpToMultiple(e.w, block.width);
    e.h = RoundUpToMultiple(e.h, block.height);
  }
  // Counted after rounding, so the power-of-two test sees the final sizes.
  const UINT levelCount = LevelCount(levels, e, caps, kindCaps, kind);

  // Each candidate is tested with CheckDeviceFormat for the adapter, device type, current display
  // format, usage and resource kind.
  const auto chosen = pixel::ChooseFormat(requestedFormat, [&](std::uint32_t candidate) {
    return SUCCEEDED(d3d->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, mode.Format, usage,
                                            kindCaps.resourceType, static_cast<D3DFORMAT>(candidate)));
  });
  d3d.Reset();
  if (!chosen) return D3DERR_NOTAVAILABLE;

  if (width) *width = e.w;
  if (height) *height = e.h;
  if (depth) *depth = e.d;
  if (levels) *levels = levelCount;
  if (format) *format = static_cast<D3DFORMAT>(*chosen);
  return S_OK;
}

HRESULT ResolveTextureRequest(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* levels, DWORD usage,
                              D3DFORMAT* format, D3DPOOL pool) {
  // The plain-texture form, with no depth.
  return ResolveTextureRequest(device, width, height, nullptr, levels, usage, format, pool, TextureKind::Texture);
}

}  // namespace texload
