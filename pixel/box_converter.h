// BoxConverter: one conversion between a source and a destination PixelBox. ConvertBox makes a
// codec per side and tries the conversion paths in a fixed order, cheapest first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "api/win32.h"
#include "pixel/filter_mode.h"
#include "pixel/pixel_box.h"
#include "pixel/pixel_codec.h"

namespace pixel {

// One band of a path's destination rows, working on codecs of its own (which outlive it).
class RowBand {
 public:
  virtual ~RowBand() = default;
  // Writes destination rows [first, end) of every slice.
  virtual void Rows(std::uint32_t first, std::uint32_t end) = 0;
};

// A path's band on the given codecs, with its row buffers; null when they cannot be had.
using MakeRowBand = std::function<std::unique_ptr<RowBand>(PixelCodec& src, PixelCodec& dst)>;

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
  // The plain routes through the codecs' rows of ConvertSameSize, ResamplePoint and
  // ResampleLinear2D: the references for their fused and packed-pixel loops.
  HRESULT ConvertSameSizeByRows();
  HRESULT ResamplePointByRows();
  HRESULT ResampleLinear2DByRows();

  // Runs a path in bands of destination rows side by side on the shared worker pool (base/
  // worker_pool.h), each band with codecs of its own made from the boxes, when both boxes are one
  // slice deep and the destination is large enough; otherwise as one band on srcCodec and
  // dstCodec. Every band is made before any row is written, so when one cannot be the result is
  // outOfMemory and nothing is written. Bands of a DXT destination start on block rows, and every
  // row is computed by one band exactly as a single band computes it: the bytes do not depend on
  // the number of bands.
  HRESULT RunInBands(const MakeRowBand& make, HRESULT outOfMemory);

  // Both codecs, owned; null outside ConvertBox unless a caller sets them (the tests do).
  std::unique_ptr<PixelCodec> srcCodec;
  std::unique_ptr<PixelCodec> dstCodec;
  FilterMode filter = 0;
  // The boxes the codecs were made from (ConvertBox sets them); without them every path runs as
  // one band.
  std::optional<PixelBox> srcBox;
  std::optional<PixelBox> dstBox;

 private:
  // ResampleLinear2D through packed pixels (when LinearBgraServes) or the codecs' rows.
  HRESULT Linear2D(bool packed);
  bool SameSize() const;
  bool BothColorKind() const;
  // First row of every band, then the destination height.
  std::vector<std::uint32_t> BandCuts() const;
};

}  // namespace pixel
