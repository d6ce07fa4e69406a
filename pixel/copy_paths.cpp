// The paths that keep the size: exact byte copies and the plain decode-encode conversion.
#include <cstddef>
#include <cstring>
#include <new>

#include "pixel/box_converter.h"
#include "pixel/format_table.h"
#include "pixel/plain_codecs.h"
#include "pixel/row_buffer.h"

namespace pixel {

namespace {

// A mismatch makes CopyRaw return E_FAIL, so the conversion falls to ConvertSameSize and the later
// paths, which go through the decoded colours instead of the raw indices.
bool PalettesEqual(const PixelCodec& a, const PixelCodec& b) {
  return std::memcmp(a.palette, b.palette, sizeof(a.palette)) == 0;  // bit for bit
}

// Every edge must sit on a block boundary, or a whole block would be copied for a part. For
// example, with 4-pixel-wide blocks, left 4 and right 10 fail because 10 % 4 = 2.
bool AlignedToBlocks(const PixelCodec& c, const BlockShape& block) {
  return c.left % block.width == 0 && c.right % block.width == 0 && c.top % block.height == 0 &&
         c.bottom % block.height == 0;
}

}  // namespace

// A colour-keyed source is refused because a byte copy would skip ApplyColorKey. Layouts that are
// not plain (blocks or pairs) go to CopyBlocks. Plain layouts copy each row as it stands, palette
// indices included.
HRESULT BoxConverter::CopyRaw() {
  if (srcCodec->format != dstCodec->format || srcCodec->colorKeyed || !SameSize()) return E_FAIL;
  if (!dstCodec->plainLayout) return CopyBlocks();
  if (dstCodec->hasPalette && !PalettesEqual(*srcCodec, *dstCodec)) return E_FAIL;
  const PixelCodec& s = *srcCodec;
  const PixelCodec& d = *dstCodec;
  for (std::uint32_t z = 0; z < d.depth; ++z) {
    for (std::uint32_t y = 0; y < d.height; ++y) {
      // Each side is stepped by its own pitches, so the two surfaces may differ in row and slice
      // spacing. Only d.rowBytes is copied, which is the same for both because format and width
      // match.
      std::memcpy(d.bits + std::ptrdiff_t(z) * d.slicePitch + std::ptrdiff_t(y) * d.rowPitch,
                  s.bits + std::ptrdiff_t(z) * s.slicePitch + std::ptrdiff_t(y) * s.rowPitch, d.rowBytes);
    }
  }
  return S_OK;
}

// Copies encoded blocks unchanged, one block row at a time, so no re-encoding loss occurs.
HRESULT BoxConverter::CopyBlocks() {
  const PixelCodec& s = *srcCodec;
  const PixelCodec& d = *dstCodec;
  const FormatDesc* row = FindAnyFormat(d.format);
  if (row == nullptr || row->storage != FormatStorage::kBlock) return E_FAIL;  // pairs (YUV) go through ConvertSameSize
  const BlockShape& block = row->block;
  if (!AlignedToBlocks(s, block) || !AlignedToBlocks(d, block)) return E_FAIL;
  // For example, a box 16 pixels wide with 4x4 blocks of 8 bytes copies 16 / 4 * 8 = 32 bytes per
  // block row.
  const std::size_t blockRowBytes = std::size_t(d.width / block.width) * block.bytes;
  // Here rowPitch steps one block row rather than one pixel row, hence top / block.height. front
  // is counted in slices and left in whole blocks.
  const std::uint8_t* srcSlice = s.bits + std::ptrdiff_t(s.top / block.height) * s.rowPitch +
                                 std::ptrdiff_t(s.front) * s.slicePitch +
                                 std::ptrdiff_t(s.left / block.width) * block.bytes;
  std::uint8_t* dstSlice = d.bits + std::ptrdiff_t(d.top / block.height) * d.rowPitch +
                           std::ptrdiff_t(d.front) * d.slicePitch + std::ptrdiff_t(d.left / block.width) * block.bytes;
  for (std::uint32_t z = 0; z < d.depth; ++z) {
    const std::uint8_t* srcRow = srcSlice;
    std::uint8_t* dstRow = dstSlice;
    // Alignment was checked above, so the height divides exactly into block rows.
    for (std::uint32_t b = 0; b < d.height / block.height; ++b) {
      std::memcpy(dstRow, srcRow, blockRowBytes);
      srcRow += s.rowPitch;
      dstRow += d.rowPitch;
    }
    srcSlice += s.slicePitch;
    dstSlice += d.slicePitch;
  }
  return S_OK;
}

namespace {

// Packed pixels straight into packed pixels, no row buffer.
class FusedBand final : public RowBand {
 public:
  // The band holds no buffer of its own, so making it can fail only on allocation of the band
  // itself.
  FusedBand(FusedRowConvert convert, const PixelCodec& src, const PixelCodec& dst)
      : convert_(convert), src_(src), dst_(dst) {}
  void Rows(std::uint32_t first, std::uint32_t end) override {
    for (std::uint32_t z = 0; z < dst_.depth; ++z)
      for (std::uint32_t y = first; y < end; ++y) convert_(PlainRow(src_, y, z), dst_, y, z);
  }

 private:
  FusedRowConvert convert_;
  const PixelCodec& src_;
  const PixelCodec& dst_;
};

// Each row decoded into one row of ColorValue and encoded from it.
class DecodeEncodeBand final : public RowBand {
 public:
  // The buffer is sized from dst.width, which equals the source width because ConvertSameSize runs
  // only when both sides have the same size.
  DecodeEncodeBand(PixelCodec& src, PixelCodec& dst) : src_(src), dst_(dst), row_(AllocRow(dst.width)) {}
  bool Ready() const { return row_ != nullptr; }
  void Rows(std::uint32_t first, std::uint32_t end) override {
    for (std::uint32_t z = 0; z < dst_.depth; ++z) {
      for (std::uint32_t y = first; y < end; ++y) {
        // Each row is decoded fully before it is encoded, and the one buffer is reused for every
        // row of the band.
        src_.DecodeRow(y, z, row_.get());
        dst_.EncodeRow(y, z, row_.get());
      }
    }
  }

 private:
  PixelCodec& src_;
  PixelCodec& dst_;
  RowBuffer row_;
};

}  // namespace

// A fused routine reads packed pixels without a decode step, which would skip the colour key. A
// keyed source therefore always takes the row route.
HRESULT BoxConverter::ConvertSameSize() {
  if (!SameSize()) return E_FAIL;
  if (!srcCodec->colorKeyed) {
    // Null when no fused routine exists for this pair of formats. Once a routine is found, a
    // failure to make a band returns E_FAIL rather than falling back to the row route.
    if (FusedRowConvert fused = FindFusedRowConvert(srcCodec->format, dstCodec->format)) {
      return RunInBands(
          [fused](PixelCodec& s, PixelCodec& d) {
            return std::unique_ptr<RowBand>(new (std::nothrow) FusedBand(fused, s, d));
          },
          E_FAIL);
    }
  }
  return ConvertSameSizeByRows();
}

HRESULT BoxConverter::ConvertSameSizeByRows() {
  return RunInBands(
      [](PixelCodec& s, PixelCodec& d) -> std::unique_ptr<RowBand> {
        // A failed nothrow allocation and a failed row buffer both yield null, which makes
        // RunInBands return E_FAIL.
        std::unique_ptr<DecodeEncodeBand> band(new (std::nothrow) DecodeEncodeBand(s, d));
        if (!band || !band->Ready()) return nullptr;
        return band;
      },
      E_FAIL);
}

}  // namespace pixel
