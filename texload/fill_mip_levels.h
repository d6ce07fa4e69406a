// FillMipLevels: makes every level of a texture below a source level from the levels above.
#pragma once

#include "api/d3d8.h"
#include "pixel/filter_mode.h"

namespace texload {

// texture and palette (256 entries or null, used on both sides) stay the caller's. A source
// level of 0xFFFFFFFF means 0; a mip filter of 0xFFFFFFFF the default for level 0's format.
// With point or box filtering each level is made from the one above it (2:1 steps), otherwise
// every level is made from the source level. S_OK, D3DERR_INVALIDCALL, or the first failure.
HRESULT FillMipLevels(IDirect3DTexture8* texture, const PALETTEENTRY* palette, UINT sourceLevel,
                      pixel::FilterMode mipFilter);

}  // namespace texload
