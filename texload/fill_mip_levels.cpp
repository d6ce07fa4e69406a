#include "texload/fill_mip_levels.h"

#include "base/com_ptr.h"
#include "texload/surface_from_surface.h"
#include "texload/texture_format_rules.h"

HRESULT FillMipLevels(IDirect3DTexture8* texture, const PALETTEENTRY* palette, UINT sourceLevel,
                      FilterMode mipFilter) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  if (mipFilter == FilterDefault) {
    D3DSURFACE_DESC top{};
    texture->GetLevelDesc(0, &top);
    mipFilter = DefaultMipFilter(top.Format);
  }
  const UINT count = texture->GetLevelCount();
  if (sourceLevel == 0xFFFFFFFFu) sourceLevel = 0;
  if (sourceLevel >= count) return D3DERR_INVALIDCALL;
  const FilterMode selector = FilterSelector(mipFilter);
  const bool chained = selector == FilterSelPoint || selector == FilterSelBox;

  ComPtr<IDirect3DSurface8> previous;
  HRESULT hr = texture->GetSurfaceLevel(sourceLevel, previous.Out());
  if (FAILED(hr)) return hr;
  for (UINT level = sourceLevel + 1; level < count; ++level) {
    ComPtr<IDirect3DSurface8> current;
    if (FAILED(hr = texture->GetSurfaceLevel(level, current.Out()))) return hr;
    hr = ConvertSurfaceFromSurface(current.Get(), palette, nullptr, previous.Get(), palette, nullptr, mipFilter, 0);
    if (FAILED(hr)) return hr;
    if (chained) {
      *previous.Out() = current.Detach();
    }
  }
  return S_OK;
}
