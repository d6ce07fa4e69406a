// The plain codecs: one class template instantiated from each row of the layout table, so every
// format's field positions and scales are compile-time constants in its row loops.
#include "pixel/plain_codecs.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <new>
#include <utility>

#include "pixel/float_texel_codecs.h"
#include "pixel/format_rows.h"
#include "pixel/pixel_io.h"
#include "pixel/plain_layouts.h"

namespace pixel {

namespace {

using plain_layouts::Field;
using plain_layouts::Kind;
using plain_layouts::Layout;

constexpr std::uint32_t FieldMask(const Field& f) { return f.bits >= 32 ? ~0u : (1u << f.bits) - 1u; }

template <Field F>
inline float DecodeField(std::uint32_t pixel, float fill) {
  if constexpr (F.bits == 0) {
    return fill;
  } else if constexpr (F.isSigned) {
    // Move the field to the top, then shift back arithmetically to extend the sign.
    const auto n = static_cast<std::int32_t>(pixel << (32 - F.shift - F.bits)) >> (32 - F.bits);
    return float(n) * F.decodeScale;
  } else {
    return float((pixel >> F.shift) & FieldMask(F)) * F.decodeScale;
  }
}

template <Field F>
inline std::uint32_t EncodeField(float c, float d) {
  if constexpr (F.bits == 0) {
    return 0;
  } else {
    constexpr float lo = F.isSigned ? -float(1u << (F.bits - 1)) : 0.0f;
    constexpr float hi = F.isSigned ? float((1u << (F.bits - 1)) - 1) : float(FieldMask(F));
    std::int32_t q = pixel_io::TruncToField(c * F.encodeScale + d, lo, hi);
    if constexpr (F.evenOnly) q &= ~1;
    return (static_cast<std::uint32_t>(q) & FieldMask(F)) << F.shift;
  }
}

// The dither offsets of row y in slice z; pixel x takes entry x & 3.
const float* DitherRow(const PixelCodec& c, std::uint32_t y, std::uint32_t z) {
  return c.ditherTable + (y & 3) * 8 + (z & 3);
}

// Luminance weights, summed in this order.
inline float Luminance(const ColorValue& c) { return 0.2125f * c.r + 0.0721f * c.b + 0.7154f * c.g; }

// Calls pixel(x, offset) for x from 0 to n - 1 with the dither offset of column x. The offsets
// repeat every 4 pixels; spelling them out over chunks of a multiple of 4 leaves no index
// arithmetic on them in the loop, which the compiler then vectorizes. Forced inline (with the
// callers' lambdas) so that the AVX2 build of a row loop really contains the loop.
template <class PixelFn>
[[gnu::always_inline]] inline void ForEachDitheredPixel(std::size_t n, const float* ditherRow, PixelFn pixel) {
  constexpr std::size_t kChunk = 64;
  float offsets[kChunk];
  for (std::size_t k = 0; k < kChunk; ++k) offsets[k] = ditherRow[k & 3];
  for (std::size_t x0 = 0; x0 < n; x0 += kChunk) {
    const std::size_t m = std::min(kChunk, n - x0);
    for (std::size_t k = 0; k < m; ++k) pixel(x0 + k, offsets[k]);
  }
}

template <std::size_t I>
class PackedCodec final : public PixelCodec {
  static constexpr Layout L = plain_layouts::kLayouts[I];
  static constexpr FormatDesc kRow = format_rows::Row(L.code);
  static constexpr bool kBump = kRow.formatClass == kClassBump;

 public:
  static constexpr std::uint32_t kBytes = kRow.bitsPerPixel / 8;

  explicit PackedCodec(const PixelBox& box)
      : PixelCodec(box, kRow.bitsPerPixel, kBump ? CodecMode::kSigned : CodecMode::kColor) {}

  void DecodeRow(std::uint32_t y, std::uint32_t z, ColorValue* out) override {
    // Locals and restrict let the compiler see that the row does not overlap the codec's fields.
    const std::uint8_t* __restrict src = PlainRow(*this, y, z);
    ColorValue* __restrict row = out;
    const std::size_t n = width;
    for (std::size_t x = 0; x < n; ++x) row[x] = Decode(pixel_io::Load<kBytes>(src + x * kBytes));
    if constexpr (!kBump) {
      if (colorKeyed) ApplyColorKey(*this, out);
    }
  }

  void EncodeRow(std::uint32_t y, std::uint32_t z, const ColorValue* in) override {
    std::uint8_t* __restrict dst = PlainRow(*this, y, z);
    const ColorValue* __restrict row = in;
    ForEachDitheredPixel(
        width, DitherRow(*this, y, z), [ dst, row ](std::size_t x, float d) __attribute__((always_inline)) {
          pixel_io::Store<kBytes>(dst + x * kBytes, Encode(row[x], d));
        });
  }

  static ColorValue Decode(std::uint32_t p) {
    if constexpr (L.kind == Kind::kLuminance) {
      const float lum = DecodeField<L.r>(p, 0);
      return ColorValue{lum, lum, lum, DecodeField<L.a>(p, L.fill.a)};
    } else {
      return ColorValue{DecodeField<L.r>(p, L.fill.r), DecodeField<L.g>(p, L.fill.g), DecodeField<L.b>(p, L.fill.b),
                        DecodeField<L.a>(p, L.fill.a)};
    }
  }

  static std::uint32_t Encode(const ColorValue& c, float d) {
    if constexpr (L.kind == Kind::kLuminance) {
      return EncodeField<L.r>(Luminance(c), d) | EncodeField<L.a>(c.a, d);
    } else {
      return EncodeField<L.r>(c.r, d) | EncodeField<L.g>(c.g, d) | EncodeField<L.b>(c.b, d) | EncodeField<L.a>(c.a, d);
    }
  }
};

// A8P8 (alpha beside the index) and P8: colours come from the palette, encoding searches it.
template <std::uint32_t Code>
class PaletteCodec final : public PixelCodec {
  static constexpr bool kAlphaByte = Code == D3DFMT_A8P8;
  static constexpr std::uint32_t kBits = format_rows::Row(Code).bitsPerPixel;
  static constexpr std::uint32_t kBytes = kBits / 8;

 public:
  explicit PaletteCodec(const PixelBox& box) : PixelCodec(box, kBits, CodecMode::kPalette) {}

  void DecodeRow(std::uint32_t y, std::uint32_t z, ColorValue* out) override {
    const std::uint8_t* src = PlainRow(*this, y, z);
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t p = pixel_io::Load<kBytes>(src + x * kBytes);
      out[x] = palette[p & 0xFFu];
      if constexpr (kAlphaByte) out[x].a = float(p >> 8) * base::kInv255;
    }
    if (colorKeyed) ApplyColorKey(*this, out);
  }

  void EncodeRow(std::uint32_t y, std::uint32_t z, const ColorValue* in) override {
    std::uint8_t* dst = PlainRow(*this, y, z);
    const float* dither = DitherRow(*this, y, z);
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t p = Nearest(in[x]);
      if constexpr (kAlphaByte)
        p |= std::uint32_t(pixel_io::TruncToField(in[x].a * 255.0f + dither[x & 3], 0, 255)) << 8;
      pixel_io::Store<kBytes>(dst + x * kBytes, p);
    }
  }

 private:
  // First entry of least squared distance; A8P8 measures colour only, P8 alpha too.
  std::uint32_t Nearest(const ColorValue& c) const {
    float best = FLT_MAX;
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < 256; ++i) {
      const ColorValue& e = palette[i];
      const float dr = c.r - e.r, dg = c.g - e.g, db = c.b - e.b;
      float dist = dr * dr + dg * dg + db * db;
      if constexpr (!kAlphaByte) {
        const float da = c.a - e.a;
        dist = dist + da * da;
      }
      if (dist < best) {
        best = dist;
        index = i;
      }
    }
    return index;
  }
};

// Packed source pixels straight into packed destination pixels, per pixel exactly
// Encode(Decode(p), offset) of the two codecs, so the bits equal DecodeRow then EncodeRow; the
// colour value never goes through memory, which lets the loop run on vector lanes.
template <std::size_t S, std::size_t D>
PIXEL_ROW_LOOP void FusedRow(const std::uint8_t* srcRow, const PixelCodec& dstCodec, std::uint32_t y, std::uint32_t z) {
  using Src = PackedCodec<S>;
  using Dst = PackedCodec<D>;
  const std::uint8_t* __restrict src = srcRow;
  std::uint8_t* __restrict dst = PlainRow(dstCodec, y, z);
  ForEachDitheredPixel(
      dstCodec.width, DitherRow(dstCodec, y, z), [ src, dst ](std::size_t x, float d) __attribute__((always_inline)) {
        const ColorValue c = Src::Decode(pixel_io::Load<Src::kBytes>(src + x * Src::kBytes));
        pixel_io::Store<Dst::kBytes>(dst + x * Dst::kBytes, Dst::Encode(c, d));
      });
}

struct FusedEntry {
  std::uint32_t srcCode, dstCode;
  FusedRowConvert convert;
};

// The pairs worth a loop of their own: the formats the image readers produce into the colour
// formats textures are made in.
constexpr std::uint32_t kFusedSources[] = {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
constexpr std::uint32_t kFusedDestinations[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
                                                D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_L8,
                                                D3DFMT_A8L8,     D3DFMT_A8};
constexpr std::size_t kFusedDstCount = std::size(kFusedDestinations);

template <std::size_t... P>
constexpr auto FusedEntries(std::index_sequence<P...>) {
  return std::array<FusedEntry, sizeof...(P)>{
      {FusedEntry{kFusedSources[P / kFusedDstCount], kFusedDestinations[P % kFusedDstCount],
                  &FusedRow<plain_layouts::IndexOf(kFusedSources[P / kFusedDstCount]),
                            plain_layouts::IndexOf(kFusedDestinations[P % kFusedDstCount])>}...}};
}

constexpr auto kFused = FusedEntries(std::make_index_sequence<std::size(kFusedSources) * kFusedDstCount>());

template <class Codec>
std::unique_ptr<PixelCodec> Make(const PixelBox& box) {
  return std::unique_ptr<PixelCodec>(new (std::nothrow) Codec(box));
}

struct MakerEntry {
  std::uint32_t code;
  CodecMaker make;
};

template <std::size_t... I>
constexpr auto PackedMakers(std::index_sequence<I...>) {
  return std::array<MakerEntry, sizeof...(I) + 2>{{
      {plain_layouts::kLayouts[I].code, &Make<PackedCodec<I>>}...,
      {D3DFMT_A8P8, &Make<PaletteCodec<D3DFMT_A8P8>>},
      {D3DFMT_P8, &Make<PaletteCodec<D3DFMT_P8>>},
  }};
}

constexpr auto kMakers = PackedMakers(std::make_index_sequence<plain_layouts::kLayouts.size()>());

// Every packed row of the table, legacy or pipeline, has a maker here or among the float texel codecs.
constexpr bool EveryPackedRowHasAMaker() {
  for (const FormatDesc& row : format_rows::kFormats) {
    if (row.storage != FormatStorage::kPacked || row.code == 0 || IsFloatTexelFormat(row.code)) continue;
    bool found = false;
    for (const MakerEntry& e : kMakers) found = found || e.code == row.code;
    if (!found) return false;
  }
  return true;
}
static_assert(EveryPackedRowHasAMaker());

}  // namespace

CodecMaker PlainCodecMaker(std::uint32_t code) {
  for (const MakerEntry& e : kMakers)
    if (e.code == code) return e.make;
  return nullptr;
}

FusedRowConvert FindFusedRowConvert(std::uint32_t srcFormat, std::uint32_t dstFormat) {
  for (const FusedEntry& e : kFused)
    if (e.srcCode == srcFormat && e.dstCode == dstFormat) return e.convert;
  return nullptr;
}

}  // namespace pixel
