// The resampling paths that do not blend: none (copy the overlap) and point (nearest sample).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "api/d3d8.h"
#include "pixel/box_converter.h"
#include "pixel/plain_codecs.h"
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

// Within A8R8G8B8 or X8R8G8B8 and without dither, decoding and encoding give every byte back (an
// 8-bit channel's float round trip with the rounding offset 0.5 is exact), except the fourth byte
// of X8R8G8B8, which encodes as 0: the bits a copy keeps, or 0 when the pair needs its fused loop.
std::uint32_t CopiedBits(const PixelCodec& src, const PixelCodec& dst) {
  if (src.format != dst.format || dst.ditherTable != PlainDitherOffsets) return 0;
  if (dst.format == D3DFMT_A8R8G8B8) return 0xFFFFFFFFu;
  if (dst.format == D3DFMT_X8R8G8B8) return 0x00FFFFFFu;
  return 0;
}

// Point sampling between formats with a fused row loop: the sampled source pixels of a row are
// gathered packed, as they lie, and that row goes through the fused loop (or, for the pairs
// CopiedBits names, straight into the destination row). Decoding is per pixel, so this gives the
// bits of decoding the source row, picking and encoding.
class GatherPointBand final : public RowBand {
 public:
  // columns: byte offset in a source row of each destination column's sample (the caller's,
  // outliving the band).
  GatherPointBand(const PixelCodec& src, const PixelCodec& dst, FusedRowConvert convert, const std::uint32_t* columns)
      : s_(src),
        d_(dst),
        convert_(convert),
        copiedBits_(CopiedBits(src, dst)),
        columns_(columns),
        stepY_(PointStep(src.height, dst.height)),
        stepZ_(PointStep(src.depth, dst.depth)),
        gathered_(new (std::nothrow) std::uint8_t[std::size_t(dst.width) * src.bytesPerPixel]) {}
  bool Ready() const { return gathered_ != nullptr; }

  void Rows(std::uint32_t first, std::uint32_t end) override {
    std::uint64_t posZ = 0;
    for (std::uint32_t z = 0; z < d_.depth; ++z, posZ += stepZ_) {
      const auto srcZ = std::uint32_t(posZ >> 16);
      std::uint64_t remembered = ~std::uint64_t(0);  // no row gathered in this slice yet
      for (std::uint32_t y = first; y < end; ++y) {
        const std::uint64_t srcY = (std::uint64_t(y) * stepY_) >> 16;
        if (copiedBits_ != 0) {
          // Rows sampling the same source row are equal: the previous one is copied, not gathered again.
          if (srcY == remembered) {
            std::memcpy(PlainRow(d_, y, z), PlainRow(d_, y - 1, z), std::size_t(d_.width) * 4);
          } else {
            Copy(PlainRow(s_, std::uint32_t(srcY), srcZ), PlainRow(d_, y, z));
            remembered = srcY;
          }
          continue;
        }
        if (srcY != remembered) {
          if (s_.bytesPerPixel == 4) {
            Gather<4>(PlainRow(s_, std::uint32_t(srcY), srcZ));
          } else {
            Gather<3>(PlainRow(s_, std::uint32_t(srcY), srcZ));
          }
          remembered = srcY;
        }
        convert_(gathered_.get(), d_, y, z);
      }
    }
  }

 private:
  void Copy(const std::uint8_t* __restrict row, std::uint8_t* __restrict out) const {
    const std::uint32_t* __restrict columns = columns_;
    const std::uint32_t width = d_.width, kept = copiedBits_;
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + columns[x], 4);
      pixel &= kept;
      std::memcpy(out + std::size_t(x) * 4, &pixel, 4);
    }
  }

  template <std::uint32_t kBytes>
  void Gather(const std::uint8_t* __restrict row) {
    std::uint8_t* __restrict out = gathered_.get();
    const std::uint32_t* __restrict columns = columns_;
    const std::uint32_t width = d_.width;
    for (std::uint32_t x = 0; x < width; ++x) std::memcpy(out + x * kBytes, row + columns[x], kBytes);
  }

  const PixelCodec& s_;
  const PixelCodec& d_;
  FusedRowConvert convert_;
  std::uint32_t copiedBits_;
  const std::uint32_t* columns_;
  std::uint64_t stepY_, stepZ_;
  std::unique_ptr<std::uint8_t[]> gathered_;
};

}  // namespace

HRESULT BoxConverter::ResamplePoint() {
  if (FilterSelector(filter) != FilterSelPoint) return E_FAIL;
  const PixelCodec& s = *srcCodec;
  const PixelCodec& d = *dstCodec;
  if (d.width == 0 || d.height == 0 || d.depth == 0) return S_OK;
  if (s.width == 0 || s.height == 0 || s.depth == 0) return E_FAIL;  // nothing to sample
  const FusedRowConvert fused = s.colorKeyed ? nullptr : FindFusedRowConvert(s.format, d.format);
  if (!fused || (s.bytesPerPixel != 3 && s.bytesPerPixel != 4)) return ResamplePointByRows();
  const std::unique_ptr<std::uint32_t[]> columns(new (std::nothrow) std::uint32_t[d.width]);
  if (!columns) return E_OUTOFMEMORY;
  const std::uint64_t stepX = PointStep(s.width, d.width);
  for (std::uint32_t x = 0; x < d.width; ++x) columns[x] = std::uint32_t((x * stepX) >> 16) * s.bytesPerPixel;
  return RunInBands(
      [&](PixelCodec& src, PixelCodec& dst) -> std::unique_ptr<RowBand> {
        std::unique_ptr<GatherPointBand> band(new (std::nothrow) GatherPointBand(src, dst, fused, columns.get()));
        if (!band || !band->Ready()) return nullptr;
        return band;
      },
      E_OUTOFMEMORY);
}

HRESULT BoxConverter::ResamplePointByRows() {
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
