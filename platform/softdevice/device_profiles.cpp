// The adapters the software device can pretend to be.
#include <algorithm>
#include <array>

#include "platform/softdevice/rasterizer.h"
#include "platform/softdevice/soft_config.h"

namespace softdevice {
namespace {

// Every profile except "modern" starts from this set. Because it includes POW2 and CUBEMAP_POW2,
// textures must have power-of-two sides. "square-only" adds SQUAREONLY to it and "no-mip" clears
// MIPMAP from it.
constexpr DWORD kDx8TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                                  D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP |
                                  D3DPTEXTURECAPS_CUBEMAP_POW2;
// This set has no POW2 bit, so any side is allowed. It is the only set with the volume bits, and
// it goes with the only profile whose max volume is non-zero (2048).
constexpr DWORD kModernTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                                     D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP |
                                     D3DPTEXTURECAPS_MIPVOLUMEMAP;
// Only kFullBlend has SRCALPHA and INVSRCALPHA. Every profile but "no-blend" uses it for both
// source and destination factors.
constexpr DWORD kFullBlend =
    D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA;
// Only "no-blend" uses this, on both sides, so source-alpha blending is never reported.
constexpr DWORD kPlainBlend = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE;

// The common formats of a card of the early 2000s.
constexpr std::array kDx8Formats = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8,
    D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_DXT1,   D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5,
};
// This list drops the 16-bit and DXT formats and keeps the 32-bit, A8, L8 and A8L8 formats.
constexpr std::array kNo16BitFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8, D3DFMT_L8, D3DFMT_A8L8};

// Most profiles use this full-screen list. The other three narrow it to test how a caller chooses
// a display mode.
constexpr std::array kAll16And32 = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8};
constexpr std::array kOnlyX555 = {D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8};
constexpr std::array kOnly32 = {D3DFMT_X8R8G8B8};
// This list pairs with the R5G6B5 desktop of "desktop-16bit", so that profile has no 32-bit
// full-screen mode.
constexpr std::array kOnly16 = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};

// name, summary, texture caps, max size, max aspect, max volume, src blend, dest blend, desktop,
// every format, texture formats, full-screen formats
constexpr DeviceProfile kProfiles[] = {
    {"dx8-default", "early-2000s card: powers of two, mipmaps, 2048 limit, aspect 8, DXT", kDx8TextureCaps, 2048, 8, 0,
     kFullBlend, kFullBlend, D3DFMT_X8R8G8B8, false, kDx8Formats, kAll16And32},
    {"modern",
     "any size up to 16384, every format, volume textures",
     kModernTextureCaps,
     kMaxSurfaceSide,
     0,
     2048,
     kFullBlend,
     kFullBlend,
     D3DFMT_X8R8G8B8,
     true,
     {},
     kAll16And32},
    {"square-only", "square power-of-two textures up to 1024", kDx8TextureCaps | D3DPTEXTURECAPS_SQUAREONLY, 1024, 1, 0,
     kFullBlend, kFullBlend, D3DFMT_X8R8G8B8, false, kDx8Formats, kAll16And32},
    {"no-blend", "no source-alpha blending (sprites use the alpha test)", kDx8TextureCaps, 2048, 8, 0, kPlainBlend,
     kPlainBlend, D3DFMT_X8R8G8B8, false, kDx8Formats, kAll16And32},
    {"no-mip", "no mipmaps", kDx8TextureCaps & ~D3DPTEXTURECAPS_MIPMAP, 2048, 8, 0, kFullBlend, kFullBlend,
     D3DFMT_X8R8G8B8, false, kDx8Formats, kAll16And32},
    {"no-16bit-textures", "32-bit, alpha and luminance textures only", kDx8TextureCaps, 2048, 8, 0, kFullBlend,
     kFullBlend, D3DFMT_X8R8G8B8, false, kNo16BitFormats, kAll16And32},
    {"x555-fullscreen", "full screen in X1R5G5B5 but not R5G6B5", kDx8TextureCaps, 2048, 8, 0, kFullBlend, kFullBlend,
     D3DFMT_X8R8G8B8, false, kDx8Formats, kOnlyX555},
    {"no-16bit-fullscreen", "full screen only in 32 bits", kDx8TextureCaps, 2048, 8, 0, kFullBlend, kFullBlend,
     D3DFMT_X8R8G8B8, false, kDx8Formats, kOnly32},
    {"desktop-16bit", "16-bit desktop: windowed back buffers are R5G6B5", kDx8TextureCaps, 2048, 8, 0, kFullBlend,
     kFullBlend, D3DFMT_R5G6B5, false, kDx8Formats, kOnly16},
};

}  // namespace

// The span views the static table, so it stays valid for the whole program. The entries keep table
// order, with "dx8-default" first.
std::span<const DeviceProfile> Profiles() { return kProfiles; }

// Starting from 0, this keeps the largest maxTextureSize of all nine entries. With the sizes
// above, the result is the larger of kMaxSurfaceSide and 2048.
DWORD LargestTextureSide() {
  DWORD largest = 0;
  for (const DeviceProfile& profile : kProfiles) largest = std::max(largest, profile.maxTextureSize);
  return largest;
}

}  // namespace softdevice
