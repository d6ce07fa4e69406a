// The DXT surface codec: one cached block row of ColorValues, written back block by block.
#include "pixel/dxt_codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "api/d3d8.h"
#include "dxt/block_codec.h"
#include "pixel/format_rows.h"
#include "pixel/pixel_io.h"
#include "pixel/row_buffer.h"

namespace pixel {

namespace {

// Encodes count blocks, block k at out + k * block bytes (may rewrite the pixels).
using BlockEncoder = void (*)(dxt::BlockPixels* pixels, std::uint32_t count, std::uint8_t* out);
using BlockDecoder = void (*)(const std::uint8_t* block, dxt::BlockPixels& out);

void EncodeExplicitAlpha(dxt::BlockPixels* p, std::uint32_t n, std::uint8_t* out) {
  dxt::CompressBlocksExplicitAlpha(p, n, out);
}
void EncodeInterpolatedAlpha(dxt::BlockPixels* p, std::uint32_t n, std::uint8_t* out) {
  dxt::CompressBlocksInterpolatedAlpha(p, n, out);
}

struct DxtFormat {
  std::uint32_t code;
  BlockEncoder encode;
  BlockDecoder decode;
  bool premultiplied;
};

// The five formats differ only in block size (the format table's), block codec and
// premultiplication.
constexpr std::array<DxtFormat, 5> kDxtFormats = {{
    {D3DFMT_DXT1, &dxt::CompressBlocksDXT1, &dxt::DecompressBlockDXT1, false},
    {D3DFMT_DXT2, &EncodeExplicitAlpha, &dxt::DecompressBlockExplicitAlpha, true},
    {D3DFMT_DXT3, &EncodeExplicitAlpha, &dxt::DecompressBlockExplicitAlpha, false},
    {D3DFMT_DXT4, &EncodeInterpolatedAlpha, &dxt::DecompressBlockInterpolatedAlpha, true},
    {D3DFMT_DXT5, &EncodeInterpolatedAlpha, &dxt::DecompressBlockInterpolatedAlpha, false},
}};

// The cache and the addressing below work in the block codec's 4x4 blocks.
constexpr bool AllFourByFourBlocks() {
  for (const DxtFormat& f : kDxtFormats) {
    const BlockShape& block = format_rows::Row(f.code).block;
    if (block.width != 4 || block.height != 4) return false;
  }
  return true;
}
static_assert(AllFourByFourBlocks());

const DxtFormat* FindDxtFormat(std::uint32_t code) {
  for (const DxtFormat& f : kDxtFormats)
    if (f.code == code) return &f;
  return nullptr;
}

// Index mask of a surface dimension for padding: 1 repeats one pixel, 2 repeats two.
std::uint32_t ReplicationMask(std::uint32_t size) { return size == 1 ? 0u : size == 2 ? 1u : 3u; }

ColorValue ArgbToColor(std::uint32_t argb, bool premultiplied) {
  ColorValue c{float((argb >> 16) & 0xFFu) * base::kInv255, float((argb >> 8) & 0xFFu) * base::kInv255,
               float(argb & 0xFFu) * base::kInv255, float(argb >> 24) * base::kInv255};
  if (premultiplied && c.a < 1.0f) {
    float* channels[3] = {&c.r, &c.g, &c.b};
    for (float* v : channels) *v = c.a == 0.0f ? 0.0f : *v < c.a ? *v / c.a : 1.0f;
  }
  return c;
}

std::uint32_t ToByte(float v) {
  return static_cast<std::uint32_t>(pixel_io::TruncToField(v * 255.0f + 0.5f, 0.0f, 255.0f));
}

std::uint32_t ColorToArgb(const ColorValue& c, bool premultiplied) {
  const std::uint32_t a = ToByte(c.a);
  if (premultiplied) return ((a * 256 + ToByte(c.r * c.a)) * 256 + ToByte(c.g * c.a)) * 256 + ToByte(c.b * c.a);
  return ((a * 256 + ToByte(c.r)) * 256 + ToByte(c.g)) * 256 + ToByte(c.b);
}

class DxtCodec final : public PixelCodec {
 public:
  DxtCodec(const PixelBox& box, const DxtFormat& dxt)
      : PixelCodec(box, 0, CodecMode::Color), dxt_(dxt), blockBytes_(BlockShapeOf(dxt.code).bytes) {
    columnMask_ = ReplicationMask(box.extentRight);
    rowMask_ = ReplicationMask(box.extentBottom);
    replicate_ = columnMask_ != 3 || rowMask_ != 3;
    spanLeft_ = left & ~3u;
    const std::uint64_t spanRight = (std::uint64_t(right) + 3) & ~std::uint64_t(3);
    spanWidth_ = static_cast<std::uint32_t>(spanRight - spanLeft_);
    valid_ = spanRight <= 0xFFFFFFFFu;
    for (RowBuffer& row : rows_) {
      if (valid_) row = AllocRow(spanWidth_);
      valid_ = valid_ && row != nullptr;
    }
  }

  ~DxtCodec() override { WriteBack(); }

  void DecodeRow(std::uint32_t y, std::uint32_t z, ColorValue* out) override {
    if (LoadBlockRow(top + y, front + z, true) < 0) return;
    const ColorValue* row = rows_[top + y - cachedRowBegin_].get() + (left - spanLeft_);
    for (std::uint32_t x = 0; x < width; ++x) out[x] = row[x];
    if (colorKeyed) ApplyColorKey(*this, out);
  }

  void EncodeRow(std::uint32_t y, std::uint32_t z, const ColorValue* in) override {
    const std::uint32_t r = top + y;
    // Blocks the box covers only in part must first be read, so their other pixels survive.
    const std::uint32_t blockTop = r & ~3u;
    const bool partialRows = top > blockTop || std::uint64_t(bottom) < std::uint64_t(blockTop) + 4;
    if (LoadBlockRow(r, front + z, spanWidth_ != width || partialRows) < 0) return;
    ColorValue* row = rows_[r - cachedRowBegin_].get() + (left - spanLeft_);
    for (std::uint32_t x = 0; x < width; ++x) row[x] = in[x];
    dirty_ = true;
  }

 private:
  std::uint8_t* BlockRowStart(std::uint32_t blockTop, std::uint32_t slice) const {
    return bits + std::ptrdiff_t(slice) * slicePitch + std::ptrdiff_t(blockTop / 4) * rowPitch +
           std::ptrdiff_t(spanLeft_ / 4) * blockBytes_;
  }

  HRESULT LoadBlockRow(std::uint32_t r, std::uint32_t slice, bool read) {
    if (!valid_) return E_OUTOFMEMORY;
    if (r >= cachedRowBegin_ && r < cachedRowEnd_ && slice >= cachedSliceBegin_ && slice < cachedSliceEnd_) return S_OK;
    WriteBack();
    const std::uint32_t blockTop = r & ~3u;
    cachedRowBegin_ = blockTop;
    cachedRowEnd_ = blockTop + 4;
    cachedSliceBegin_ = slice;
    cachedSliceEnd_ = slice + 1;
    // Rows at or past the furthest block row reached are new ground; one revisited is read back.
    if (blockTop >= highestBlockRow_) {
      highestBlockRow_ = blockTop;
      if (!read) return S_OK;
    }
    const std::uint8_t* block = BlockRowStart(blockTop, slice);
    for (std::uint32_t column = 0; column < spanWidth_; column += 4, block += blockBytes_) {
      dxt::BlockPixels pixels;
      dxt_.decode(block, pixels);
      for (int i = 0; i < 16; ++i) rows_[i >> 2][column + (i & 3)] = ArgbToColor(pixels.argb[i], dxt_.premultiplied);
    }
    return S_OK;
  }

  // The 16 pixels of the cached block starting at span column `column`, as bytes.
  void GatherBlock(std::uint32_t column, dxt::BlockPixels& pixels) const {
    for (int i = 0; i < 16; ++i) pixels.argb[i] = ColorToArgb(rows_[i >> 2][column + (i & 3)], dxt_.premultiplied);
    if (replicate_) {
      // Row-major and in place: every source pixel precedes the pixel it fills.
      for (std::uint32_t i = 0; i < 4; ++i)
        for (std::uint32_t j = 0; j < 4; ++j)
          pixels.argb[4 * i + j] = pixels.argb[4 * (i & rowMask_) + (j & columnMask_)];
    }
  }

  void WriteBack() {
    if (!dirty_ || !valid_) return;
    std::uint8_t* row = BlockRowStart(cachedRowBegin_, cachedSliceBegin_);
    constexpr std::uint32_t kChunk = 16;  // blocks handed to the block encoder at once
    dxt::BlockPixels chunk[kChunk];
    const std::uint32_t blocks = spanWidth_ / 4;
    for (std::uint32_t first = 0; first < blocks; first += kChunk) {
      const std::uint32_t n = blocks - first < kChunk ? blocks - first : kChunk;
      for (std::uint32_t k = 0; k < n; ++k) GatherBlock((first + k) * 4, chunk[k]);
      dxt_.encode(chunk, n, row + std::size_t(first) * blockBytes_);
    }
    dirty_ = false;
  }

  const DxtFormat& dxt_;
  const std::uint32_t blockBytes_;
  RowBuffer rows_[4];  // the four pixel rows of the cached block row, spanWidth_ entries each
  std::uint32_t spanLeft_ = 0;
  std::uint32_t cachedRowBegin_ = 0, cachedRowEnd_ = 0;
  std::uint32_t cachedSliceBegin_ = 0, cachedSliceEnd_ = 0;
  std::uint32_t spanWidth_ = 0;
  bool dirty_ = false;
  bool valid_ = false;
  bool replicate_ = false;
  std::uint32_t columnMask_ = 3, rowMask_ = 3;
  std::uint32_t highestBlockRow_ = 0;
};

}  // namespace

std::unique_ptr<PixelCodec> MakeDxtCodec(const PixelBox& box) {
  const DxtFormat* dxt = FindDxtFormat(box.format);
  if (!dxt) return nullptr;
  return std::unique_ptr<PixelCodec>(new (std::nothrow) DxtCodec(box, *dxt));
}

}  // namespace pixel
