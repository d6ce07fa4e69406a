// ConvertSurface: locks the destination, describes both sides as PixelBoxes and runs ConvertBox.
#include "texload/convert_surface.h"

#include "pixel/box_converter.h"
#include "pixel/format_table.h"

namespace texload {

namespace {

pixel::FilterMode ResolveDefaultFilter(pixel::FilterMode filter, std::uint32_t srcFormat) {
  if (filter != pixel::FilterDefault) return filter;
  return pixel::LookupFormat(srcFormat).formatClass == pixel::kClassBump ? (pixel::FilterSelPoint | pixel::FilterDither)
                                                                         : (pixel::FilterSelTent | pixel::FilterDither);
}

bool IsInsideSurface(const RECT& r, const D3DSURFACE_DESC& desc) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && std::uint32_t(r.right) <= desc.Width &&
         std::uint32_t(r.bottom) <= desc.Height;
}

// The caller promises a source rectangle inside its memory; an inverted or negative one would
// still make every codec run off its buffer, so it is refused here.
bool IsOrderedRect(const RECT& r) { return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom; }

}  // namespace

HRESULT ConvertSurface(IDirect3DSurface8* dstSurface, const PALETTEENTRY* dstPalette, const RECT* dstRect,
                       const void* srcMemory, std::uint32_t srcFormat, std::uint32_t srcPitch,
                       const PALETTEENTRY* srcPalette, const RECT* srcRect, pixel::FilterMode filter,
                       D3DCOLOR colorKey) {
  if (!dstSurface || !srcMemory || !srcRect) return D3DERR_INVALIDCALL;
  if (!IsOrderedRect(*srcRect)) return D3DERR_INVALIDCALL;
  filter = ResolveDefaultFilter(filter, srcFormat);

  D3DSURFACE_DESC desc{};
  dstSurface->GetDesc(&desc);
  RECT rect{0, 0, LONG(desc.Width), LONG(desc.Height)};
  if (dstRect) {
    rect = *dstRect;
    if (!IsInsideSurface(rect, desc)) return D3DERR_INVALIDCALL;
  }

  D3DLOCKED_RECT locked{};
  const bool whole = pixel::LocksWholeSurface(desc.Format);
  const HRESULT lockResult = dstSurface->LockRect(&locked, whole ? nullptr : &rect, 0);
  if (FAILED(lockResult)) return lockResult;
  if (!whole) rect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};

  pixel::PixelBox dst =
      pixel::SurfaceBox(locked.pBits, desc.Format, std::uint32_t(locked.Pitch), desc.Width, desc.Height);
  dst.left = std::uint32_t(rect.left);
  dst.top = std::uint32_t(rect.top);
  dst.right = std::uint32_t(rect.right);
  dst.bottom = std::uint32_t(rect.bottom);
  dst.palette = dstPalette;

  // The source side is only ever decoded; its memory reaches at least to the rectangle's corner.
  pixel::PixelBox src = pixel::SurfaceBox(const_cast<void*>(srcMemory), srcFormat, srcPitch,
                                          std::uint32_t(srcRect->right), std::uint32_t(srcRect->bottom));
  src.left = std::uint32_t(srcRect->left);
  src.top = std::uint32_t(srcRect->top);
  src.colorKey = colorKey;
  src.palette = srcPalette;

  pixel::BoxConverter converter;
  const HRESULT result = converter.ConvertBox(dst, src, filter);
  dstSurface->UnlockRect();
  return FAILED(result) ? result : S_OK;
}

}  // namespace texload
