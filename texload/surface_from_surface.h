// ConvertSurfaceFromSurface: converts a rectangle of one surface into another (for example one
// mip level into the next) through ConvertSurface.
#pragma once

#include "api/d3d8.h"
#include "pixel/filter_mode.h"

namespace texload {

// Surfaces, palettes and rectangles stay the caller's; the source is locked read-only for the
// call. A null rectangle means the whole surface. S_OK, D3DERR_INVALIDCALL (no surface, or a
// source rectangle outside the source), the source's lock failure, or the conversion's failure.
HRESULT ConvertSurfaceFromSurface(IDirect3DSurface8* dstSurface, const PALETTEENTRY* dstPalette, const RECT* dstRect,
                                  IDirect3DSurface8* srcSurface, const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                  pixel::FilterMode filter, D3DCOLOR colorKey);

}  // namespace texload
