// The paths that keep the size: exact byte copies and the plain decode-encode conversion.
#include <array>
#include <cstddef>
#include <cstring>

#include "pixel/box_converter.h"
#include "pixel/plain_codecs.h"
#include "pixel/row_buffer.h"
#include "api/d3d8.h"

namespace {

struct BlockSize {
  std::uint32_t code;
  std::uint32_t bytes;
};
constexpr std::array<BlockSize, 5> kBlockSizes = {{
    {D3DFMT_DXT1, 8}, {D3DFMT_DXT2, 16}, {D3DFMT_DXT3, 16}, {D3DFMT_DXT4, 16}, {D3DFMT_DXT5, 16},
}};

std::uint32_t BlockBytes(std::uint32_t code) {
  for (const BlockSize& b : kBlockSizes)
    if (b.code == code) return b.bytes;
  return 0;
}

bool PalettesEqual(const PixelCodec& a, const PixelCodec& b) {
  return std::memcmp(a.palette, b.palette, sizeof(a.palette)) == 0;  // bit for bit
}

bool AlignedToBlocks(const PixelCodec& c) {
  return ((c.left | c.top | c.right | c.bottom) & 3u) == 0;
}

}  // namespace

HRESULT BoxConverter::CopyRaw() {
  if (srcCodec->format != dstCodec->format || srcCodec->colorKeyed || !SameSize()) return E_FAIL;
  if (!dstCodec->plainLayout) return CopyBlocks();
  if (dstCodec->hasPalette && !PalettesEqual(*srcCodec, *dstCodec)) return E_FAIL;
  const PixelCodec& s = *srcCodec;
  const PixelCodec& d = *dstCodec;
  for (std::uint32_t z = 0; z < d.depth; ++z) {
    for (std::uint32_t y = 0; y < d.height; ++y) {
      std::memcpy(d.bits + std::ptrdiff_t(z) * d.slicePitch + std::ptrdiff_t(y) * d.rowPitch,
                  s.bits + std::ptrdiff_t(z) * s.slicePitch + std::ptrdiff_t(y) * s.rowPitch, d.rowBytes);
    }
  }
  return S_OK;
}

HRESULT BoxConverter::CopyBlocks() {
  const PixelCodec& s = *srcCodec;
  const PixelCodec& d = *dstCodec;
  if (!AlignedToBlocks(s) || !AlignedToBlocks(d)) return E_FAIL;
  const std::uint32_t blockBytes = BlockBytes(d.format);
  if (blockBytes == 0) return E_FAIL;  // pairs (YUV) go through ConvertSameSize
  const std::size_t blockRowBytes = std::size_t(d.width / 4) * blockBytes;
  const std::uint8_t* srcSlice = s.bits + std::ptrdiff_t(s.top / 4) * s.rowPitch +
                                 std::ptrdiff_t(s.front) * s.slicePitch + std::ptrdiff_t(s.left / 4) * blockBytes;
  std::uint8_t* dstSlice = d.bits + std::ptrdiff_t(d.top / 4) * d.rowPitch +
                           std::ptrdiff_t(d.front) * d.slicePitch + std::ptrdiff_t(d.left / 4) * blockBytes;
  for (std::uint32_t z = 0; z < d.depth; ++z) {
    const std::uint8_t* srcRow = srcSlice;
    std::uint8_t* dstRow = dstSlice;
    for (std::uint32_t b = 0; b < d.height / 4; ++b) {
      std::memcpy(dstRow, srcRow, blockRowBytes);
      srcRow += s.rowPitch;
      dstRow += d.rowPitch;
    }
    srcSlice += s.slicePitch;
    dstSlice += d.slicePitch;
  }
  return S_OK;
}

HRESULT BoxConverter::ConvertSameSize() {
  if (!SameSize()) return E_FAIL;
  if (!srcCodec->colorKeyed) {
    if (FusedRowConvert fused = FindFusedRowConvert(srcCodec->format, dstCodec->format)) {
      for (std::uint32_t z = 0; z < dstCodec->depth; ++z)
        for (std::uint32_t y = 0; y < dstCodec->height; ++y) fused(*srcCodec, *dstCodec, y, z);
      return S_OK;
    }
  }
  return ConvertSameSizeByRows();
}

HRESULT BoxConverter::ConvertSameSizeByRows() {
  RowBuffer row = AllocRow(dstCodec->width);
  if (!row) return E_FAIL;
  for (std::uint32_t z = 0; z < dstCodec->depth; ++z) {
    for (std::uint32_t y = 0; y < dstCodec->height; ++y) {
      srcCodec->DecodeRow(y, z, row.get());
      dstCodec->EncodeRow(y, z, row.get());
    }
  }
  return S_OK;
}
