// The surface codec of the block rows: one cached block row (grouped_codec.h), whose blocks are
// decoded and encoded by the legacy DXT block codec for DXT1 to DXT5, by the BC6H codec in floats
// for the BC6H rows, by the astc layer for the ASTC rows and by the BCn codec for the other block rows.
#include "pixel/block_surface_codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "api/d3d8.h"
#include "astc/astc.h"
#include "base/float_texels.h"
#include "base/unit_scale.h"
#include "bcn/bc6h.h"
#include "bcn/bcn.h"
#include "dxt/block_codec.h"
#include "pixel/format_rows.h"
#include "pixel/grouped_codec.h"
#include "pixel/pixel_io.h"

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

struct LegacyBlockCodec {
  std::uint32_t code;
  BlockEncoder encode;
  BlockDecoder decode;
};

// The loader's formats keep the legacy fit; every other block row takes the BCn codec its row names.
constexpr std::array<LegacyBlockCodec, 5> kLegacyBlockCodecs = {{
    {D3DFMT_DXT1, &dxt::CompressBlocksDXT1, &dxt::DecompressBlockDXT1},
    {D3DFMT_DXT2, &EncodeExplicitAlpha, &dxt::DecompressBlockExplicitAlpha},
    {D3DFMT_DXT3, &EncodeExplicitAlpha, &dxt::DecompressBlockExplicitAlpha},
    {D3DFMT_DXT4, &EncodeInterpolatedAlpha, &dxt::DecompressBlockInterpolatedAlpha},
    {D3DFMT_DXT5, &EncodeInterpolatedAlpha, &dxt::DecompressBlockInterpolatedAlpha},
}};

// Every block row other than ASTC's has a codec here, and every codec works in 4x4 blocks.
constexpr bool EveryBlockRowHasAFourByFourCodec() {
  for (const FormatDesc& row : format_rows::kFormats) {
    if (row.storage != FormatStorage::kBlock || IsAstc(row)) continue;
    bool legacy = false;
    for (const LegacyBlockCodec& codec : kLegacyBlockCodecs) legacy = legacy || codec.code == row.code;
    if (!legacy && !row.bcn && !Bc6hSignOf(row)) return false;
    if (row.block.width != 4 || row.block.height != 4) return false;
  }
  return true;
}
static_assert(EveryBlockRowHasAFourByFourCodec());

const LegacyBlockCodec* FindLegacyBlockCodec(std::uint32_t code) {
  for (const LegacyBlockCodec& codec : kLegacyBlockCodecs)
    if (codec.code == code) return &codec;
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

// The BCn codec on the legacy codec's pixel words: bytes R, G, B, A of A8R8G8B8 words and back.
void BcnDecode(bcn::Format format, const std::uint8_t* block, dxt::BlockPixels& out) {
  std::uint8_t rgba[64];
  bcn::DecodeBlock(format, block, rgba);
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t* p = rgba + 4 * i;
    out.argb[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  }
}

void BcnEncode(bcn::Format format, const dxt::BlockPixels& pixels, std::uint8_t* out) {
  std::uint8_t rgba[64];
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t argb = pixels.argb[i];
    rgba[4 * i] = std::uint8_t(argb >> 16), rgba[4 * i + 1] = std::uint8_t(argb >> 8);
    rgba[4 * i + 2] = std::uint8_t(argb), rgba[4 * i + 3] = std::uint8_t(argb >> 24);
  }
  bcn::EncodeBlock(format, rgba, bcn::Options{}, out);
}

// A block row's blocks in memory and the cached pixel rows (grouped_codec.h's Units).
class BlockUnits {
 public:
  BlockUnits(const PixelBox& box, const FormatDesc& row)
      : legacy_(FindLegacyBlockCodec(row.code)),
        bcn_(row.bcn ? row.bcn->opaque : bcn::Format::kBC1),
        bc6h_(Bc6hSignOf(row)),
        blockBytes_(row.block.bytes),
        premultiplied_(row.premultiplied),
        columnMask_(ReplicationMask(box.extentRight)),
        rowMask_(ReplicationMask(box.extentBottom)) {}

  void Read(const std::uint8_t* block, std::uint32_t count, ColorValue* const* rows) const {
    if (bc6h_) return ReadBc6h(block, count, rows);
    for (std::uint32_t k = 0; k < count; ++k, block += blockBytes_) {
      dxt::BlockPixels pixels;
      if (legacy_ != nullptr)
        legacy_->decode(block, pixels);
      else
        BcnDecode(bcn_, block, pixels);
      for (int i = 0; i < 16; ++i) rows[i >> 2][4 * k + (i & 3)] = ArgbToColor(pixels.argb[i], premultiplied_);
    }
  }

  void Write(ColorValue* const* rows, std::uint32_t count, std::uint8_t* out) const {
    if (bc6h_) return WriteBc6h(rows, count, out);
    constexpr std::uint32_t kChunk = 16;  // blocks handed to the block encoder at once
    dxt::BlockPixels chunk[kChunk];
    for (std::uint32_t first = 0; first < count; first += kChunk) {
      const std::uint32_t n = count - first < kChunk ? count - first : kChunk;
      for (std::uint32_t k = 0; k < n; ++k) Gather(rows, (first + k) * 4, chunk[k]);
      std::uint8_t* blocks = out + std::size_t{first} * blockBytes_;
      if (legacy_ != nullptr) {
        legacy_->encode(chunk, n, blocks);
      } else {
        for (std::uint32_t k = 0; k < n; ++k) BcnEncode(bcn_, chunk[k], blocks + std::size_t{k} * blockBytes_);
      }
    }
  }

 private:
  // BC6H blocks hold half floats: decoded straight into values (alpha 1), encoded from them.
  void ReadBc6h(const std::uint8_t* block, std::uint32_t count, ColorValue* const* rows) const {
    for (std::uint32_t k = 0; k < count; ++k, block += blockBytes_) {
      std::uint16_t halves[48];
      bcn::DecodeBc6hBlock(*bc6h_, block, halves);
      for (int i = 0; i < 16; ++i)
        rows[i >> 2][4 * k + (i & 3)] = {base::HalfToFloat(halves[3 * i]), base::HalfToFloat(halves[3 * i + 1]),
                                         base::HalfToFloat(halves[3 * i + 2]), 1.0f};
    }
  }

  void WriteBc6h(ColorValue* const* rows, std::uint32_t count, std::uint8_t* out) const {
    for (std::uint32_t k = 0; k < count; ++k, out += blockBytes_) {
      float rgb[48];
      for (std::uint32_t i = 0; i < 16; ++i) {
        const ColorValue& v = rows[(i >> 2) & rowMask_][4 * k + ((i & 3) & columnMask_)];
        rgb[3 * i] = v.r, rgb[3 * i + 1] = v.g, rgb[3 * i + 2] = v.b;
      }
      bcn::EncodeBc6hBlock(*bc6h_, rgb, bcn::Options{}, out);
    }
  }

  // The 16 pixels of the cached block starting at span column `column`, as bytes; a surface one
  // or two pixels wide or high fills its block by repeating them.
  void Gather(ColorValue* const* rows, std::uint32_t column, dxt::BlockPixels& pixels) const {
    for (int i = 0; i < 16; ++i) pixels.argb[i] = ColorToArgb(rows[i >> 2][column + (i & 3)], premultiplied_);
    if (columnMask_ != 3 || rowMask_ != 3) {
      // Row-major and in place: every source pixel precedes the pixel it fills.
      for (std::uint32_t i = 0; i < 4; ++i)
        for (std::uint32_t j = 0; j < 4; ++j)
          pixels.argb[4 * i + j] = pixels.argb[4 * (i & rowMask_) + (j & columnMask_)];
    }
  }

  const LegacyBlockCodec* legacy_;  // null: the BCn codec
  bcn::Format bcn_;
  std::optional<bcn::Bc6hSign> bc6h_;  // a BC6H row: its codec instead of bcn_
  std::uint32_t blockBytes_;
  bool premultiplied_;
  std::uint32_t columnMask_, rowMask_;
};

}  // namespace

// An ASTC row's blocks through the astc layer: a block row of `count` blocks is one image of count
// blocks across and one down. The box does not say whether colour is sRGB-encoded, so blocks decode
// and encode under the linear profile (sRGB blocks decode to within one step of it). A decoder or
// encoder the library cannot make leaves the rows as they are.
class AstcUnits {
 public:
  explicit AstcUnits(const FormatDesc& row)
      : block_{row.block.width, row.block.height}, state_(new (std::nothrow) State) {}

  void Read(const std::uint8_t* blocks, std::uint32_t count, ColorValue* const* rows) const {
    if (state_ == nullptr || !Staging(count)) return;
    std::string error;
    if (state_->decoder == nullptr) state_->decoder = astc::Decoder::Make(block_, false, &error);
    if (state_->decoder == nullptr) return;
    const std::uint32_t width = count * block_.width;
    if (!state_->decoder
             ->Decode(blocks, std::size_t{count} * astc::kBlockBytes, width, block_.height, state_->rgba.data(),
                      std::size_t{width} * 4)
             .empty())
      return;
    const std::uint8_t* in = state_->rgba.data();
    for (std::uint32_t y = 0; y < block_.height; ++y)
      for (std::uint32_t x = 0; x < width; ++x, in += 4)
        rows[y][x] = {in[0] * base::kInv255, in[1] * base::kInv255, in[2] * base::kInv255, in[3] * base::kInv255};
  }

  void Write(ColorValue* const* rows, std::uint32_t count, std::uint8_t* blocks) const {
    if (state_ == nullptr || !Staging(count)) return;
    std::string error;
    if (state_->encoder == nullptr) state_->encoder = astc::Encoder::Make(block_, {}, &error);
    if (state_->encoder == nullptr) return;
    const std::uint32_t width = count * block_.width;
    std::uint8_t* out = state_->rgba.data();
    for (std::uint32_t y = 0; y < block_.height; ++y)
      for (std::uint32_t x = 0; x < width; ++x, out += 4) {
        const ColorValue& c = rows[y][x];
        out[0] = std::uint8_t(ToByte(c.r)), out[1] = std::uint8_t(ToByte(c.g));
        out[2] = std::uint8_t(ToByte(c.b)), out[3] = std::uint8_t(ToByte(c.a));
      }
    state_->encoder->Encode({state_->rgba.data(), width, block_.height, std::size_t{width} * 4}, blocks,
                            std::size_t{count} * astc::kBlockBytes);
  }

 private:
  // The library's contexts, made when first needed, and the bytes of one block row.
  struct State {
    std::unique_ptr<astc::Decoder> decoder;
    std::unique_ptr<astc::Encoder> encoder;
    std::vector<std::uint8_t> rgba;
  };

  bool Staging(std::uint32_t count) const {
    try {
      state_->rgba.resize(std::size_t{count} * block_.width * block_.height * 4);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  astc::BlockSize block_;
  std::shared_ptr<State> state_;  // shared by the codec's copies of the policy
};

std::unique_ptr<PixelCodec> MakeBlockSurfaceCodec(const PixelBox& box) {
  const FormatDesc* row = FindAnyFormat(box.format);
  if (row == nullptr || row->storage != FormatStorage::kBlock) return nullptr;
  std::unique_ptr<PixelCodec> codec;
  if (IsAstc(*row))
    codec.reset(new (std::nothrow) GroupedCodec<AstcUnits>(box, row->block, AstcUnits(*row)));
  else
    codec.reset(new (std::nothrow) GroupedCodec<BlockUnits>(box, row->block, BlockUnits(box, *row)));
  if (codec != nullptr) codec->valueKind = row->valueKind;  // the BC6H rows hold floats
  return codec;
}

}  // namespace pixel
