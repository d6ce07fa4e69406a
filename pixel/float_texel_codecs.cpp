#include "pixel/float_texel_codecs.h"

#include <array>
#include <cmath>
#include <cstring>

#include "base/float_texels.h"
#include "pixel/format_table.h"

namespace pixel {

namespace {

using TexelDecode = ColorValue (*)(const std::uint8_t* texel);
using TexelEncode = void (*)(const ColorValue& value, std::uint8_t* texel);

// memcpy reads a word at any byte offset without alignment or aliasing concerns, since texels sit
// at arbitrary offsets in a row.
template <class Word>
Word Load(const std::uint8_t* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

template <class Word>
void Store(std::uint8_t* p, Word word) {
  std::memcpy(p, &word, sizeof word);
}

ColorValue DecodeHalves(const std::uint8_t* t) {
  return {base::HalfToFloat(Load<std::uint16_t>(t)), base::HalfToFloat(Load<std::uint16_t>(t + 2)),
          base::HalfToFloat(Load<std::uint16_t>(t + 4)), base::HalfToFloat(Load<std::uint16_t>(t + 6))};
}
void EncodeHalves(const ColorValue& v, std::uint8_t* t) {
  const float channels[4] = {v.r, v.g, v.b, v.a};
  for (int c = 0; c < 4; ++c) Store(t + 2 * c, base::FloatToHalf(channels[c]));
}

ColorValue DecodeFloats(const std::uint8_t* t) {
  return {Load<float>(t), Load<float>(t + 4), Load<float>(t + 8), Load<float>(t + 12)};
}
void EncodeFloats(const ColorValue& v, std::uint8_t* t) {
  const float channels[4] = {v.r, v.g, v.b, v.a};
  std::memcpy(t, channels, sizeof channels);
}

// Returns a fixed alpha of 1, and the encoder ignores alpha.
ColorValue DecodeR11G11B10(const std::uint8_t* t) {
  float rgb[3];
  base::UnpackR11G11B10(Load<std::uint32_t>(t), rgb);
  return {rgb[0], rgb[1], rgb[2], 1.0f};
}
void EncodeR11G11B10(const ColorValue& v, std::uint8_t* t) {
  const float rgb[3] = {v.r, v.g, v.b};
  Store(t, base::PackR11G11B10(rgb));
}

ColorValue DecodeRgb9E5(const std::uint8_t* t) {
  float rgb[3];
  base::UnpackRgb9E5(Load<std::uint32_t>(t), rgb);
  return {rgb[0], rgb[1], rgb[2], 1.0f};
}
void EncodeRgb9E5(const ColorValue& v, std::uint8_t* t) {
  const float rgb[3] = {v.r, v.g, v.b};
  Store(t, base::PackRgb9E5(rgb));
}

constexpr float kSixteenBitSteps = 65535.0f;

// NaN and values of 0 or below fail the first test and give 0, while 1 and above give 65535.
// Otherwise the result is rounded: 0.5 gives floor(32767.5 + 0.5) = 32768.
std::uint16_t UnitToSixteenBits(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 0xFFFF;
  return static_cast<std::uint16_t>(std::floor(double(value) * kSixteenBitSteps + 0.5));
}
ColorValue DecodeSixteenBits(const std::uint8_t* t) {
  float channels[4];
  // Divides by 65535, so 65535 decodes to exactly 1 and 32768 to about 0.500008.
  for (int c = 0; c < 4; ++c) channels[c] = static_cast<float>(Load<std::uint16_t>(t + 2 * c)) / kSixteenBitSteps;
  return {channels[0], channels[1], channels[2], channels[3]};
}
void EncodeSixteenBits(const ColorValue& v, std::uint8_t* t) {
  const float channels[4] = {v.r, v.g, v.b, v.a};
  for (int c = 0; c < 4; ++c) Store(t + 2 * c, UnitToSixteenBits(channels[c]));
}

struct TexelCodecRow {
  std::uint32_t code;
  TexelDecode decode;
  TexelEncode encode;
};

constexpr TexelCodecRow kTexelCodecs[] = {
    {kFormatRgba16f, DecodeHalves, EncodeHalves},          {kFormatRgba32f, DecodeFloats, EncodeFloats},
    {kFormatR11G11B10f, DecodeR11G11B10, EncodeR11G11B10}, {kFormatRgb9e5, DecodeRgb9E5, EncodeRgb9E5},
    {kFormatRgba16, DecodeSixteenBits, EncodeSixteenBits},
};

template <std::size_t I>
class FloatTexelCodec final : public PixelCodec {
  // A compile-time copy of entry I, so each instantiation calls its own decode and encode
  // functions directly.
  static constexpr TexelCodecRow kCodec = kTexelCodecs[I];

 public:
  explicit FloatTexelCodec(const PixelBox& box)
      : PixelCodec(box, FindAnyFormat(kCodec.code)->bitsPerPixel, CodecMode::kColor) {
    // Taken from the format table. ConvertBox pairs only codecs of equal valueKind, so this value
    // decides which other formats these can convert with.
    valueKind = FindAnyFormat(kCodec.code)->valueKind;
  }

  void DecodeRow(std::uint32_t y, std::uint32_t z, ColorValue* out) override {
    const std::uint8_t* row = PlainRow(*this, y, z);
    // The std::size_t factor keeps x * bytesPerPixel from being computed in 32 bits.
    for (std::uint32_t x = 0; x < width; ++x) out[x] = kCodec.decode(row + std::size_t{x} * bytesPerPixel);
  }

  void EncodeRow(std::uint32_t y, std::uint32_t z, const ColorValue* in) override {
    std::uint8_t* row = PlainRow(*this, y, z);
    for (std::uint32_t x = 0; x < width; ++x) kCodec.encode(in[x], row + std::size_t{x} * bytesPerPixel);
  }
};

template <std::size_t I>
std::unique_ptr<PixelCodec> Make(const PixelBox& box) {
  return std::make_unique<FloatTexelCodec<I>>(box);
}

template <std::size_t... I>
constexpr std::array<CodecMaker, sizeof...(I)> MakeMakers(std::index_sequence<I...>) {
  return {&Make<I>...};
}

// One maker per kTexelCodecs entry, in the same order, so an index found in the table selects its
// maker.
constexpr auto kMakers = MakeMakers(std::make_index_sequence<std::size(kTexelCodecs)>());

constexpr bool EveryFloatTexelFormatHasACodec() {
  if (std::size(kTexelCodecs) != std::size(kFloatTexelFormats)) return false;
  for (std::size_t i = 0; i < std::size(kTexelCodecs); ++i)
    if (kTexelCodecs[i].code != kFloatTexelFormats[i]) return false;
  return true;
}
static_assert(EveryFloatTexelFormatHasACodec());

}  // namespace

// A linear search that returns null for any code outside the table, which lets FindMaker tell
// these formats from the others.
CodecMaker FloatTexelCodecMaker(std::uint32_t code) {
  for (std::size_t i = 0; i < std::size(kTexelCodecs); ++i)
    if (kTexelCodecs[i].code == code) return kMakers[i];
  return nullptr;
}

}  // namespace pixel
