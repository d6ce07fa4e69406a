/*
 * Regenerates the mip levels below a chosen level of a texture by converting surface to surface
 * through ConvertSurfaceFromSurface, holding the level to read from in a ComPtr across the loop.
 */
#include "texload/fill_mip_levels.h"

#include "base/com_ptr.h"
#include "texload/surface_from_surface.h"
#include "texload/texture_format_rules.h"

namespace texload {

HRESULT FillMipLevels(IDirect3DTexture8* texture, const PALETTEENTRY* palette, UINT sourceLevel,
                      pixel::FilterMode mipFilter) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  // A default filter is resolved from level 0's format, not from the source level's.
  if (mipFilter == pixel::FilterDefault) {
    D3DSURFACE_DESC top{};
    texture->GetLevelDesc(0, &top);
    mipFilter = DefaultMipFilter(top.Format);
  }
  const UINT count = texture->GetLevelCount();
  if (sourceLevel == 0xFFFFFFFFu) sourceLevel = 0;
  if (sourceLevel >= count) return D3DERR_INVALIDCALL;
  const pixel::FilterMode selector = pixel::FilterSelector(mipFilter);
  const bool chained = selector == pixel::FilterSelPoint || selector == pixel::FilterSelBox;

  base::ComPtr<IDirect3DSurface8> previous;
  HRESULT hr = texture->GetSurfaceLevel(sourceLevel, previous.Out());
  if (FAILED(hr)) return hr;
  for (UINT level = sourceLevel + 1; level < count; ++level) {
    base::ComPtr<IDirect3DSurface8> current;
    if (FAILED(hr = texture->GetSurfaceLevel(level, current.Out()))) return hr;
    // Whole surfaces on both sides, the one palette for both, and colour key 0.
    hr = ConvertSurfaceFromSurface(current.Get(), palette, nullptr, previous.Get(), palette, nullptr, mipFilter, 0);
    if (FAILED(hr)) return hr;
    // Only point and box advance the source; any other filter keeps reading the source level.
    if (chained) {
      *previous.Out() = current.Detach();
    }
  }
  return S_OK;
}

}  // namespace texload
