/*
 * Locks a source surface read-only, hands its bits and pitch to ConvertSurface, and unlocks it;
 * the rectangle passed along is adjusted to match what the lock returned.
 */
#include "texload/surface_from_surface.h"

#include <cstdint>

#include "pixel/format_table.h"
#include "texload/convert_surface.h"

namespace texload {

namespace {

bool LiesInside(const RECT& r, const D3DSURFACE_DESC& desc) {
  // Widened to 64 bits so the unsigned sizes compare with the signed edges without wrapping; empty
  // rectangles (left == right) pass.
  return r.left >= 0 && r.top >= 0 && std::int64_t{r.right} <= std::int64_t{desc.Width} &&
         std::int64_t{r.bottom} <= std::int64_t{desc.Height} && r.left <= r.right && r.top <= r.bottom;
}

}  // namespace

HRESULT ConvertSurfaceFromSurface(IDirect3DSurface8* dstSurface, const PALETTEENTRY* dstPalette, const RECT* dstRect,
                                  IDirect3DSurface8* srcSurface, const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                  pixel::FilterMode filter, D3DCOLOR colorKey) {
  if (dstSurface == nullptr || srcSurface == nullptr) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  HRESULT hr = srcSurface->GetDesc(&desc);
  if (FAILED(hr)) return hr;

  RECT rect{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  if (srcRect != nullptr) {
    if (!LiesInside(*srcRect, desc)) return D3DERR_INVALIDCALL;
    rect = *srcRect;
  }

  const bool whole = pixel::LocksWholeSurface(desc.Format);
  D3DLOCKED_RECT locked{};
  // Formats that must be locked whole keep the rectangle in surface coordinates; other formats
  // lock just the rectangle.
  hr = srcSurface->LockRect(&locked, whole ? nullptr : &rect, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  // A partial lock's bits start at the rectangle's corner, so the rectangle moves to the origin:
  // {10,20,50,60} becomes {0,0,40,40}.
  if (!whole) rect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};

  hr = ConvertSurface(dstSurface, dstPalette, dstRect, locked.pBits, desc.Format,
                      static_cast<std::uint32_t>(locked.Pitch), srcPalette, &rect, filter, colorKey);
  srcSurface->UnlockRect();
  // Success codes other than S_OK come back as S_OK.
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace texload
