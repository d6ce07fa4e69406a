// BoxConverter: one conversion between a source and a destination PixelBox. ConvertBox makes a
// codec per side and tries the conversion paths in a fixed order, cheapest first.
#pragma once

#include <cstdint>
#include <memory>

#include "api/win32.h"
#include "pixel/filter_mode.h"
#include "pixel/pixel_box.h"
#include "pixel/pixel_codec.h"

namespace pixel {

class BoxConverter {
 public:
  // S_OK, E_FAIL or D3DERR_INVALIDCALL. Writes dst.dither; the boxes' memory stays the caller's.
  HRESULT ConvertBox(PixelBox& dst, const PixelBox& src, FilterMode filter);

  // Conversion paths. Each returns >= 0 after writing the whole destination box, or a negative
  // value when it does not apply (nothing written) or runs out of memory.
  HRESULT CopyRaw();
  HRESULT CopyBlocks();
  HRESULT ConvertSameSize();
  HRESULT ResampleNone();
  HRESULT ResamplePoint();
  HRESULT ResampleBox2D();
  HRESULT ResampleBox3D();
  HRESULT ResampleLinear2D();
  HRESULT ResampleLinear3D();
  HRESULT ResampleTent2D();
  HRESULT ResampleTent3D();

  // The two routes of ResampleBox2D, whose conditions the caller has checked: the integer 2:1 box
  // on packed pixels (E_NOTIMPL for a format without a routine) and the float box through the
  // codecs (E_OUTOFMEMORY when its rows cannot be allocated).
  HRESULT HalveRaw();
  HRESULT HalveFloat2D();
  // ConvertSameSize's plain route through the codecs' rows (the reference for its fused loops).
  HRESULT ConvertSameSizeByRows();

  // Both codecs, owned; null outside ConvertBox unless a caller sets them (the tests do).
  std::unique_ptr<PixelCodec> srcCodec;
  std::unique_ptr<PixelCodec> dstCodec;
  FilterMode filter = 0;

 private:
  bool SameSize() const;
  bool BothColorKind() const;
};

}  // namespace pixel
