// The resampling paths that do not blend: none (copy the overlap) and point (nearest sample).
#include <algorithm>
#include <cstdint>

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

HRESULT BoxConverter::ResamplePoint() {
  if (FilterSelector(filter) != FilterSelPoint) return E_FAIL;
  PixelCodec& s = *srcCodec;
  PixelCodec& d = *dstCodec;
  RowBuffer in = AllocRow(s.width);
  RowBuffer out = AllocRow(d.width);
  if (!in || !out) return E_OUTOFMEMORY;
  if (d.width == 0 || d.height == 0 || d.depth == 0) return S_OK;
  if (s.width == 0 || s.height == 0 || s.depth == 0) return E_FAIL;  // nothing to sample

  const std::uint64_t stepX = PointStep(s.width, d.width);
  const std::uint64_t stepY = PointStep(s.height, d.height);
  const std::uint64_t stepZ = PointStep(s.depth, d.depth);
  std::uint64_t posZ = 0;
  for (std::uint32_t z = 0; z < d.depth; ++z, posZ += stepZ) {
    const auto srcZ = std::uint32_t(posZ >> 16);
    std::uint64_t remembered = ~std::uint64_t(0);  // no row decoded in this slice yet
    std::uint64_t posY = 0;
    for (std::uint32_t y = 0; y < d.height; ++y, posY += stepY) {
      const std::uint64_t srcY = posY >> 16;
      if (srcY != remembered) {
        s.DecodeRow(std::uint32_t(srcY), srcZ, in.get());
        remembered = srcY;
      }
      std::uint64_t posX = 0;
      for (std::uint32_t x = 0; x < d.width; ++x, posX += stepX) out[x] = in[posX >> 16];
      d.EncodeRow(y, z, out.get());
    }
  }
  return S_OK;
}

}  // namespace pixel
