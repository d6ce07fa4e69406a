// ConvertSurface: writes a rectangle of pixels in memory into a rectangle of a surface,
// converting the format, applying a colour key and resampling when the sizes differ.
#pragma once

#include <cstdint>

#include "api/d3d8.h"
#include "pixel/filter_mode.h"

namespace texload {

// The source memory, palettes and rectangles stay the caller's; the surface is locked and
// unlocked inside the call. srcRect is trusted to lie inside the source memory.
HRESULT ConvertSurface(IDirect3DSurface8* dstSurface, const PALETTEENTRY* dstPalette, const RECT* dstRect,
                       const void* srcMemory, std::uint32_t srcFormat, std::uint32_t srcPitch,
                       const PALETTEENTRY* srcPalette, const RECT* srcRect, pixel::FilterMode filter,
                       D3DCOLOR colorKey);

}  // namespace texload
