// The resampling paths that do not blend: none (copy the overlap) and point (nearest sample).
#include <algorithm>
#include <cstdint>
#include <new>

#include "pixel/box_converter.h"
#include "pixel/row_buffer.h"

namespace pixel {

namespace {

// 16.16 fixed-point step from the source to the destination size. Held in 64 bits so that sizes
// of 65536 and more neither overflow the step nor the accumulated positions; below that the
// values are those of 32-bit arithmetic.
std::uint64_t PointStep(std::uint32_t srcSize, std::uint32_t dstSize) {
  return (std::uint64_t(srcSize) << 16) / dstSize;
}

}  // namespace

HRESULT BoxConverter::ResampleNone() {
  if (FilterSelector(filter) != FilterSelNone) return E_FAIL;
  PixelCodec& s = *srcCodec;
  PixelCodec& d = *dstCodec;
  // The decoder writes only the first srcW entries, so wider destinations see black on the right.
  RowBuffer overlap = AllocRow(std::max(s.width, d.width));
  RowBuffer black = AllocRow(d.width);
  if (!overlap || !black) return E_FAIL;
  const std::uint32_t sharedDepth = std::min(s.depth, d.depth);
  const std::uint32_t sharedHeight = std::min(s.height, d.height);
  for (std::uint32_t z = 0; z < d.depth; ++z) {
    for (std::uint32_t y = 0; y < d.height; ++y) {
      if (z < sharedDepth && y < sharedHeight) {
        s.DecodeRow(y, z, overlap.get());
        d.EncodeRow(y, z, overlap.get());
      } else {
        d.EncodeRow(y, z, black.get());
      }
    }
  }
  return S_OK;
}

namespace {

// Point sampling of destination rows: each source row decoded once per run of rows sampling it.
class PointBand final : public RowBand {
 public:
  PointBand(PixelCodec& src, PixelCodec& dst)
      : s_(src),
        d_(dst),
        in_(AllocRow(src.width)),
        out_(AllocRow(dst.width)),
        stepX_(PointStep(src.width, dst.width)),
        stepY_(PointStep(src.height, dst.height)),
        stepZ_(PointStep(src.depth, dst.depth)) {}
  bool Ready() const { return in_ && out_; }

  void Rows(std::uint32_t first, std::uint32_t end) override {
    std::uint64_t posZ = 0;
    for (std::uint32_t z = 0; z < d_.depth; ++z, posZ += stepZ_) {
      const auto srcZ = std::uint32_t(posZ >> 16);
      std::uint64_t remembered = ~std::uint64_t(0);  // no row decoded in this slice yet
      for (std::uint32_t y = first; y < end; ++y) {
        const std::uint64_t srcY = (std::uint64_t(y) * stepY_) >> 16;  // the sum of y steps
        if (srcY != remembered) {
          s_.DecodeRow(std::uint32_t(srcY), srcZ, in_.get());
          remembered = srcY;
        }
        std::uint64_t posX = 0;
        for (std::uint32_t x = 0; x < d_.width; ++x, posX += stepX_) out_[x] = in_[posX >> 16];
        d_.EncodeRow(y, z, out_.get());
      }
    }
  }

 private:
  PixelCodec& s_;
  PixelCodec& d_;
  RowBuffer in_, out_;
  std::uint64_t stepX_, stepY_, stepZ_;
};

}  // namespace

HRESULT BoxConverter::ResamplePoint() {
  if (FilterSelector(filter) != FilterSelPoint) return E_FAIL;
  const PixelCodec& s = *srcCodec;
  const PixelCodec& d = *dstCodec;
  if (d.width == 0 || d.height == 0 || d.depth == 0) return S_OK;
  if (s.width == 0 || s.height == 0 || s.depth == 0) return E_FAIL;  // nothing to sample
  return RunInBands(
      [](PixelCodec& src, PixelCodec& dst) -> std::unique_ptr<RowBand> {
        std::unique_ptr<PointBand> band(new (std::nothrow) PointBand(src, dst));
        if (!band || !band->Ready()) return nullptr;
        return band;
      },
      E_OUTOFMEMORY);
}

}  // namespace pixel
