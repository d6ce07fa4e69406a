/*
 * Tests for the pixel codec factory and the per-format codecs it builds. DecodeOne and EncodeOne
 * put a single pixel in a 1x1 TestSurface, build a codec over the whole box with CreatePixelCodec,
 * and call DecodeRow or EncodeRow on row 0 of slice 0. The factory tests check that each
 * format-table row gets a codec and that unknown codes and bad boxes get none, and that a sub-box
 * is rebased to its first pixel. The remaining tests pin the codec arithmetic against fixed
 * numbers: the dither tables, round trips within a quantisation step, field limits, bump sign
 * extension, clamping, luminance weights, nearest-palette search, colour keys and the ordered
 * dither matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "pixel/filter_mode.h"
#include "pixel/pixel_codec.h"
#include "tests/pixel/pixel_test_support.h"

namespace {

// Decodes a single pixel value of the format.
pixel::ColorValue DecodeOne(std::uint32_t format, std::uint32_t value, std::uint32_t key = 0,
                            const PALETTEENTRY* palette = nullptr) {
  TestSurface img(format, 1, 1);
  img.Set(0, 0, value);
  auto codec = pixel::CreatePixelCodec(img.Whole(key, palette));
  // Every slot starts at -9, a value no test expects, so a slot that DecodeRow leaves unwritten
  // fails the caller's comparison.
  pixel::ColorValue out{-9, -9, -9, -9};
  codec->DecodeRow(0, 0, &out);
  return out;
}

// Encodes a single pixel at (0, 0) with constant offsets.
std::uint32_t EncodeOne(std::uint32_t format, pixel::ColorValue c, const PALETTEENTRY* palette = nullptr) {
  TestSurface img(format, 1, 1);
  // The 0x55555555 prefill makes any bits the encoder does not write visible in the result; for
  // example, EncodeOne(62, ...) shows that X is written as 0.
  img.Set(0, 0, 0x55555555u);
  auto codec = pixel::CreatePixelCodec(img.Whole(0, palette));
  codec->EncodeRow(0, 0, &c);
  return img.Get(0, 0);
}

}  // namespace

// ---- the factory and the codec base ---------------------------------------------------------

// Every row of the table, legacy or pipeline, has its codec: plain rows a plain layout of their
// pixel size, pairs and blocks theirs; the codec's value kind is the row's.
TEST(CreatePixelCodec, ServesEveryRowOfTheTableAndNoOtherCode) {
  int plain = 0;
  for (const pixel::FormatDesc* d = pixel::AllFormatsBegin(); d != pixel::AllFormatsEnd(); ++d) {
    // The buffer holds one 8x4 slice of the row's format, and the pitch comes from the same table
    // row, so every storage kind gets a box it can address.
    std::vector<std::uint8_t> bytes(*pixel::StorageSliceBytes(*d, 8, 4));
    const auto pitch = static_cast<std::uint32_t>(pixel::StorageRowBytes(*d, 8));
    auto codec = pixel::CreatePixelCodec(pixel::SurfaceBox(bytes.data(), d->code, pitch, 8, 4));
    ASSERT_NE(codec, nullptr) << d->name;
    // Packed storage must give a plain layout with bytesPerPixel equal to bitsPerPixel / 8; any
    // other storage must report 0 bytes per pixel.
    const bool packed = d->storage == pixel::FormatStorage::kPacked;
    plain += packed ? 1 : 0;
    EXPECT_EQ(codec->plainLayout, packed) << d->name;
    EXPECT_EQ(codec->bytesPerPixel, packed ? d->bitsPerPixel / 8 : 0u) << d->name;
    EXPECT_EQ(codec->valueKind, d->valueKind) << d->name;
    EXPECT_EQ(codec->hasPalette, d->formatClass == pixel::kClassPalette) << d->name;
  }
  EXPECT_EQ(plain, 28) << "the 22 legacy plain formats, A8B8G8R8 and the five float and 16-bit rows";
  TestSurface img(21, 2, 2);
  pixel::PixelBox box = img.Whole();
  // A valid box whose format code is then replaced by codes the table lacks, so only the code can
  // cause the refusal.
  for (std::uint32_t unknown : {0u, 99u, 0x36545844u /* 'DXT6' */}) {
    box.format = unknown;
    EXPECT_EQ(pixel::CreatePixelCodec(box), nullptr) << unknown;
  }
}

TEST(CreatePixelCodec, RefusesInvertedAndUnaddressableBoxes) {
  TestSurface img(21, 4, 4);
  pixel::PixelBox box = img.Whole();
  // Each case resets the box and breaks one thing: left past right, then top past bottom, then
  // front past back, then a right edge far beyond the image.
  box.left = 3;
  box.right = 1;
  EXPECT_EQ(pixel::CreatePixelCodec(box), nullptr);
  box = img.Whole();
  box.top = 2;
  box.bottom = 1;
  EXPECT_EQ(pixel::CreatePixelCodec(box), nullptr);
  box = img.Whole();
  box.front = 1;
  box.back = 0;
  EXPECT_EQ(pixel::CreatePixelCodec(box), nullptr);
  box = img.Whole();
  box.right = 0xF0000000u;
  EXPECT_EQ(pixel::CreatePixelCodec(box), nullptr);
}

TEST(PixelCodec, RebasesAPlainBoxToItsFirstPixel) {
  // The sub-box gives width 7-2=5, height 5-1=4 and depth 3-1=2; rowBytes 10 means five pixels of
  // two bytes. The codec's bits point at image pixel (2,1,1), and its own edges restart at 0.
  TestSurface img(23, 8, 6, 3);
  pixel::PixelBox box = img.Whole();
  box.left = 2, box.right = 7, box.top = 1, box.bottom = 5, box.front = 1, box.back = 3;
  auto codec = pixel::CreatePixelCodec(box);
  EXPECT_EQ(codec->bits, img.At(2, 1, 1));
  EXPECT_EQ(codec->width, 5u);
  EXPECT_EQ(codec->height, 4u);
  EXPECT_EQ(codec->depth, 2u);
  EXPECT_EQ(codec->rowBytes, 10u);
  EXPECT_EQ(codec->left + codec->top + codec->front, 0u);
  EXPECT_EQ(codec->right, 5u);
  EXPECT_EQ(codec->bottom, 4u);
  EXPECT_EQ(codec->back, 2u);
  // Row 1 of slice 1 of the box is row 2 of slice 2 of the image.
  img.Set(3, 2, 0xF800, 2);
  pixel::ColorValue row[5];
  // Box row 1 of box slice 1 is image row 2 of image slice 2, and image column 3 is box column 1.
  // That is why only row[1] sees the 0xF800 written there, decoding red 1.0 while its neighbour
  // stays 0.
  codec->DecodeRow(1, 1, row);
  EXPECT_EQ(row[1].r, 1.0f);
  EXPECT_EQ(row[0].r, 0.0f);
}

TEST(PixelCodec, DitherTablesHoldTheConstantAndTheOrderedOffsets) {
  // Entry i reads matrix row i / 8 and column i % 4, so each matrix row fills eight entries with
  // its columns repeated. For example, i = 9 gives row 1, column 1, which is 23/32. The plain
  // table holds a constant 0.5.
  const float matrix[4][4] = {{31, 15, 27, 11}, {7, 23, 3, 19}, {25, 9, 29, 13}, {1, 17, 5, 21}};
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(pixel::PlainDitherOffsets[i], 0.5f);
    EXPECT_EQ(pixel::OrderedDitherOffsets[i], matrix[i / 8][i % 4] / 32.0f) << i;
  }
}

// ---- the round-trip property over every plain format ------------------------------------------

namespace {

// The quantisation step and signedness of one ColorValue slot, from the format table's counts.
struct SlotStep {
  // The step is the decoded distance between neighbouring field values.
  float step = 0;  // 0: the format has no such channel
  bool isSigned = false;
  bool evenOnly = false;  // stored even: measured like a negative value, either sign
};

// Unsigned fields step by 1/(2^bits - 1), for example 1/31 for five bits. Signed fields step by
// 1/2^(bits-1), for example 1/128 for eight bits. Zero bits give step 0, which the test skips.
SlotStep Unsigned(std::uint32_t bits) { return {bits ? 1.0f / float((1u << bits) - 1) : 0.0f, false}; }
SlotStep Signed(std::uint32_t bits) { return {bits ? 1.0f / float(1u << (bits - 1)) : 0.0f, true}; }

std::array<SlotStep, 4> Steps(const pixel::FormatDesc& d) {
  // Bump rows put U in slot r from the blue count, V in g from green and W in b from red. Every
  // other class reads its four counts straight across.
  if (d.formatClass != pixel::kClassBump)
    return {Unsigned(d.redBits), Unsigned(d.greenBits), Unsigned(d.blueBits), Unsigned(d.alphaBits)};
  // U, V, W in r, g, b; Q (signed) or a luminance (unsigned) in a.
  SlotStep u = Signed(d.blueBits), v = Signed(d.greenBits), w = Signed(d.redBits);
  // W keeps only even values, so its effective step is two of its 1024ths.
  if (d.code == D3DFMT_W11V11U10) {
    w.step = 2.0f / 1024;
    w.evenOnly = true;
  }
  // The alpha slot is unsigned luminance when the row has luminance bits, otherwise the signed Q
  // field.
  return {u, v, w, d.lumBits ? Unsigned(d.lumBits) : Signed(d.alphaBits)};
}

std::vector<PALETTEENTRY> GreyPalette() {
  std::vector<PALETTEENTRY> p(256);
  // Index i decodes to grey i/255, with alpha equal to the grey.
  for (int i = 0; i < 256; ++i) p[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), BYTE(i)};
  return p;
}

class PlainRoundTrip : public ::testing::TestWithParam<std::uint32_t> {};

}  // namespace

// Encode then decode lands within half a step of the value. A negative value of a signed field
// truncates toward zero after the 0.5 offset and ends one step above the nearest, so within one
// and a half steps; the even-only W field of W11V11U10 is measured in its steps of 2/1024.
TEST_P(PlainRoundTrip, EncodeThenDecodeStaysWithinHalfAStep) {
  const pixel::FormatDesc& desc = *pixel::FindAnyFormat(GetParam());
  const auto steps = Steps(desc);
  // Luminance and palette codecs hold one grey, so random inputs must keep r, g and b equal for
  // the round trip to be measurable.
  const bool grey = desc.formatClass == pixel::kClassLuminance || desc.formatClass == pixel::kClassPalette;
  const std::vector<PALETTEENTRY> palette = GreyPalette();
  std::mt19937 rng(GetParam());
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  constexpr std::uint32_t kWidth = 512;
  TestSurface img(desc.code, kWidth, 1);
  auto codec = pixel::CreatePixelCodec(img.Whole(0, palette.data()));
  ASSERT_NE(codec, nullptr);

  std::vector<pixel::ColorValue> in(kWidth), out(kWidth);
  for (pixel::ColorValue& c : in) {
    float* slot = &c.r;
    for (int k = 0; k < 4; ++k) {
      // Signed fields: from -1 to the largest value they hold; unsigned from 0 to 1.
      slot[k] = steps[k].isSigned ? -1.0f + unit(rng) * (2.0f - steps[k].step) : unit(rng);
    }
    if (grey) c.g = c.b = c.r;
    if (desc.code == D3DFMT_P8) c.a = c.r;  // P8's grey palette has alpha equal to grey
  }
  codec->EncodeRow(0, 0, in.data());
  codec->DecodeRow(0, 0, out.data());
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    const float* a = &in[x].r;
    const float* b = &out[x].r;
    for (int k = 0; k < 4; ++k) {
      if (steps[k].step == 0) continue;
      const bool wholeStep = (steps[k].isSigned && a[k] < 0) || steps[k].evenOnly;
      // The factor 1.0001 and the 1e-6 absorb single-precision rounding in the encode and decode.
      // For a five-bit unsigned field the bound is about 0.5/31.
      const float tolerance = (wholeStep ? 1.5f : 0.5f) * steps[k].step * 1.0001f + 1e-6f;
      EXPECT_LE(std::fabs(a[k] - b[k]), tolerance)
          << desc.name << " pixel " << x << " slot " << k << ": " << a[k] << " -> " << b[k];
    }
  }
}

// Each parameter is a format code, and the test is named after the format-table row for that code.
INSTANTIATE_TEST_SUITE_P(AllPlainFormats, PlainRoundTrip,
                         ::testing::Values(20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 40, 41, 50, 51, 52, 60, 61, 62,
                                           63, 64, 65, pixel::kFormatA8B8G8R8),
                         [](const auto& info) { return std::string(pixel::FindAnyFormat(info.param)->name); });

// ---- encode and decode edge cases -------------------------------------------------------------

struct FullValueCase {
  std::uint32_t format;
  // The expected pixel when every channel encodes 1.0; X bits stay 0.
  std::uint32_t allOnes;  // 1.0 in every channel; X bits 0
};

class FullValue : public ::testing::TestWithParam<FullValueCase> {};

// 1.0 reaches every unsigned field's maximum and 0.0 gives 0, whatever the dither offset.
TEST_P(FullValue, OneAndZeroGiveTheFieldLimitsWithEitherDitherTable) {
  const FullValueCase& c = GetParam();
  // Both dither settings are tried, because 1.0 and 0.0 must reach the field limits whatever
  // offset the table adds.
  for (std::uint32_t dither : {0u, pixel::FilterDither}) {
    TestSurface img(c.format, 4, 4);
    pixel::PixelBox box = img.Whole();
    box.dither = dither;
    auto codec = pixel::CreatePixelCodec(box);
    const std::vector<pixel::ColorValue> ones(4, pixel::ColorValue{1, 1, 1, 1}),
        zeros(4, pixel::ColorValue{0, 0, 0, 0});
    for (std::uint32_t y = 0; y < 4; ++y) {
      // Even rows get ones and odd rows zeros, and every column is checked, so each of the four
      // dither columns meets both limits.
      codec->EncodeRow(y, 0, (y & 1) ? zeros.data() : ones.data());
      for (std::uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(img.Get(x, y), (y & 1) ? 0u : c.allOnes) << pixel::FormatName(c.format) << " " << x << "," << y;
    }
    // Colour formats with an X field and no alpha decode alpha 1 whatever the X bits hold.
    if (pixel::LookupFormat(c.format).alphaBits == 0) {
      // Writes the complement of allOnes within the pixel's bytes, which sets every X bit and
      // clears the channels. Four-byte pixels take the full mask because shifting 1u by 32 is
      // undefined.
      img.Set(0, 0, ~c.allOnes & (img.BytesPerPixel() == 4 ? 0xFFFFFFFFu : (1u << 8 * img.BytesPerPixel()) - 1));
      pixel::ColorValue row[4];
      codec->DecodeRow(0, 0, row);
      EXPECT_EQ(row[0].a, 1.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(UnsignedFormats, FullValue,
                         ::testing::Values(FullValueCase{20, 0xFFFFFF}, FullValueCase{21, 0xFFFFFFFF},
                                           FullValueCase{22, 0x00FFFFFF}, FullValueCase{23, 0xFFFF},
                                           FullValueCase{24, 0x7FFF}, FullValueCase{25, 0xFFFF},
                                           FullValueCase{26, 0xFFFF}, FullValueCase{27, 0xFF}, FullValueCase{28, 0xFF},
                                           FullValueCase{29, 0xFFFF}, FullValueCase{30, 0x0FFF},
                                           FullValueCase{50, 0xFF}, FullValueCase{51, 0xFFFF}, FullValueCase{52, 0xFF}),
                         [](const auto& info) { return std::string(pixel::FormatName(info.param.format)); });

struct BumpCase {
  const char* what;
  std::uint32_t format;
  std::uint32_t pixel;
  pixel::ColorValue decoded;
};

class BumpDecode : public ::testing::TestWithParam<BumpCase> {};

TEST_P(BumpDecode, SignExtendsAndScales) {
  const BumpCase& c = GetParam();
  // The nonzero key still leaves bump values untouched, as the expected values show.
  const pixel::ColorValue v = DecodeOne(c.format, c.pixel, 0xFF000000u);  // a key never applies to bump data
  EXPECT_EQ(v.r, c.decoded.r) << c.what;
  EXPECT_EQ(v.g, c.decoded.g) << c.what;
  EXPECT_EQ(v.b, c.decoded.b) << c.what;
  EXPECT_EQ(v.a, c.decoded.a) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Values, BumpDecode,
    ::testing::Values(
        BumpCase{"V8U8 0x80 is -1", 60, 0x0080, {-1.0f, 0.0f, 0.0f, 1.0f}},
        BumpCase{"V8U8 0x7F is 127/128", 60, 0x807F, {127.0f / 128, -1.0f, 0.0f, 1.0f}},
        BumpCase{"L6V5U5 U 0x10 is -1", 61, 0xFC10, {-1.0f, 0.0f, 0.0f, 63 * 0.015873017f}},
        BumpCase{"L6V5U5 V 0x0F", 61, 0x01E0, {0.0f, 15.0f / 16, 0.0f, 0.0f}},
        BumpCase{"X8L8V8U8 ignores X", 62, 0xAB80FF01, {1.0f / 128, -1.0f / 128, 0.0f, 128 * base::kInv255}},
        BumpCase{"Q8W8V8U8 all signed", 63, 0x80FF7F01, {1.0f / 128, 127.0f / 128, -1.0f / 128, -1.0f}},
        BumpCase{"V16U16", 64, 0x7FFF8000, {-1.0f, 32767.0f / 32768, 0.0f, 1.0f}},
        BumpCase{"W11V11U10", 65, (0x400u << 21) | (0x3FFu << 10) | 0x200u, {-1.0f, 1023.0f / 1024, -1.0f, 1.0f}}));

TEST(PlainEncode, BumpValuesTruncateTowardZero) {
  EXPECT_EQ(EncodeOne(60, {-1.0f, 127.0f / 128, 0, 1}), 0x7F81u);
  // -0.5 * 128 + 0.5 = -63.5 truncates to -63, stored as 0xC1.
  EXPECT_EQ(EncodeOne(60, {-0.5f, 0.0f, 0, 1}) & 0xFF, 0xC1u);  // -63
  EXPECT_EQ(EncodeOne(61, {-1.0f, 0.5f, 0, 1.0f}), (63u << 10) | (8u << 5) | 0x11u);
  EXPECT_EQ(EncodeOne(62, {0, 0, 0, 1.0f}), 0x00FF0000u);  // X written as 0
  EXPECT_EQ(EncodeOne(64, {-1.0f, 0.5f, 0, 1}), 0x40008001u);
  // W of W11V11U10 keeps only even values: 3/1024 + 0.5 offset truncates to 3, stored as 2.
  EXPECT_EQ(EncodeOne(65, {0, 0, 3.0f / 1024, 1}) >> 21, 2u);
  EXPECT_EQ(EncodeOne(65, {-1.0f, -1.0f, -1.0f, 1}), (0x400u << 21) | (0x401u << 10) | 0x201u);
}

TEST(PlainEncode, ValuesOutsideTheirRangeArePinnedToTheField) {
  // The signed eight-bit fields pin 1.0 and 2.0 to 127 (0x7F). On the next line, -3.0 is pinned to
  // -128 (0x80).
  EXPECT_EQ(EncodeOne(60, {1.0f, 2.0f, 0, 1}), 0x7F7Fu);  // +1.0 does not fit a signed field
  EXPECT_EQ(EncodeOne(60, {-3.0f, 0.0f, 0, 1}), 0x0080u);
  // 2.0 and 7.0 pin to 255, -1.0 pins to 0, and 0.25 * 255 + 0.5 = 64.25 gives 0x40.
  EXPECT_EQ(EncodeOne(21, {2.0f, -1.0f, 0.25f, 7.0f}), 0xFFFF0040u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN channels encode as 0 while the 1.0 channels still reach their maximum.
  EXPECT_EQ(EncodeOne(21, {nan, 1.0f, nan, 1.0f}), 0xFF00FF00u);
  EXPECT_EQ(EncodeOne(23, {1e30f, -1e30f, 1e30f, 0}), 0xF81Fu);
}

TEST(PlainEncode, LuminanceWeighsRedBlueGreen) {
  EXPECT_EQ(EncodeOne(50, {1, 0, 0, 1}), 54u);   // 0.2125 * 255 + 0.5
  EXPECT_EQ(EncodeOne(50, {0, 0, 1, 1}), 18u);   // 0.0721
  EXPECT_EQ(EncodeOne(50, {0, 1, 0, 1}), 182u);  // 0.7154
  // Alpha 0.5 * 255 + 0.5 = 128 gives 0x80 beside the green luminance of 182 (0xB6).
  EXPECT_EQ(EncodeOne(51, {0, 1, 0, 0.5f}), 0x80B6u);
  // Both fields of format 52 step by 1/15: luminance 15 + 0.5 truncates to 15 (0xF), and alpha 0.2
  // * 15 + 0.5 = 3.5 truncates to 3.
  EXPECT_EQ(EncodeOne(52, {1, 1, 1, 0.2f}), 0x3Fu);
  const pixel::ColorValue l = DecodeOne(52, 0x5A);
  // 0x5A decodes luminance 10 from the low nibble and alpha 5 from the high nibble, each times the
  // rounded 1/15.
  EXPECT_EQ(l.r, 10 * 0.06666667f);
  EXPECT_EQ(l.g, l.r);
  EXPECT_EQ(l.b, l.r);
  EXPECT_EQ(l.a, 5 * 0.06666667f);
}

TEST(PlainEncode, A1AlphaIsSetFromOneHalfWithConstantOffsets) {
  // 0.5 + 0.5 = 1.0 truncates to 1, so one half is the lowest alpha that sets the bit.
  EXPECT_EQ(EncodeOne(25, {0, 0, 0, 0.5f}), 0x8000u);
  EXPECT_EQ(EncodeOne(25, {0, 0, 0, 0.49999994f}), 0x0000u);
  // 0.49999997 + 0.5 rounds to 1.0 in single precision before the truncation.
  EXPECT_EQ(EncodeOne(25, {0, 0, 0, 0.49999997f}), 0x8000u);
  EXPECT_EQ(EncodeOne(25, {0, 0, 0, 1.0f}), 0x8000u);
  EXPECT_EQ(DecodeOne(25, 0x8000).a, 1.0f);
  EXPECT_EQ(DecodeOne(25, 0x7FFF).a, 0.0f);
}

TEST(PlainDecode, EightBitChannelsUseTheSinglePrecisionInverseOf255) {
  // 0x0180FF puts 1, 128 and 255 in r, g and b. Format 20 has no alpha field, so alpha decodes
  // 1.0; the alpha-only format 28 decodes colour 1.0 likewise.
  const pixel::ColorValue v = DecodeOne(20, 0x0180FF);
  EXPECT_EQ(v.r, 1 * base::kInv255);
  EXPECT_EQ(v.g, 128 * base::kInv255);
  EXPECT_EQ(v.b, 255 * base::kInv255);
  EXPECT_EQ(v.a, 1.0f);
  const pixel::ColorValue a8 = DecodeOne(28, 0x40);
  EXPECT_EQ(a8.r + a8.g + a8.b, 3.0f);
  EXPECT_EQ(a8.a, 64 * base::kInv255);
  const pixel::ColorValue small = DecodeOne(27, 0xFF);
  // Format 27's three-bit red and two-bit blue step by the single-precision 1/7 and 1/3.
  EXPECT_EQ(small.r, 7 * 0.14285715f);
  EXPECT_EQ(small.b, 3 * 0.33333334f);
}

// ---- palettes -------------------------------------------------------------------------------

TEST(PaletteCodec, WithoutPaletteEveryIndexIsWhiteAndEncodingWritesIndexZero) {
  for (std::uint32_t index : {0u, 7u, 255u}) {
    // Without a palette every index decodes opaque white, so the four slots sum to 4.
    const pixel::ColorValue v = DecodeOne(41, index);
    EXPECT_EQ(v.r + v.g + v.b + v.a, 4.0f);
  }
  EXPECT_EQ(EncodeOne(41, {0.2f, 0.9f, 0.1f, 0.3f}), 0x00u);
  // Format 40 with no palette writes index 0 and keeps its own alpha byte, 0.5 * 255 + 0.5 = 128.
  EXPECT_EQ(EncodeOne(40, {0.2f, 0.9f, 0.1f, 0.5f}), 0x8000u);
}

TEST(PaletteCodec, NearestEntryTakesTheLowestIndexAndA8P8IgnoresEntryAlpha) {
  // Entries 3, 7 and 9 share one colour; only 7 and 9 are opaque, so they tie on both colour and
  // alpha.
  std::vector<PALETTEENTRY> pal(256, PALETTEENTRY{0, 0, 0, 0});
  pal[3] = {10, 20, 30, 0};
  pal[7] = {10, 20, 30, 255};
  pal[9] = {10, 20, 30, 255};
  const pixel::ColorValue pixel{10 * base::kInv255, 20 * base::kInv255, 30 * base::kInv255, 1.0f};
  // Format 40 ignores entry alpha, so entry 3 wins as the lowest index of the colour match, and
  // alpha 1.0 fills the high byte with 0xFF.
  EXPECT_EQ(EncodeOne(40, pixel, pal.data()), 0xFF03u);  // colour distance only; own alpha beside it
  EXPECT_EQ(EncodeOne(41, pixel, pal.data()), 7u);       // alpha counts: 7, the first of the tie 7/9
  // 0x4007 is index 7 with alpha 0x40, which replaces the entry's 255 on decode.
  const pixel::ColorValue p = DecodeOne(40, 0x4007, 0, pal.data());
  EXPECT_EQ(p.r, 10 * base::kInv255);
  EXPECT_EQ(p.a, 64 * base::kInv255);
  EXPECT_EQ(DecodeOne(41, 3, 0, pal.data()).a, 0.0f);
}

// ---- colour key ------------------------------------------------------------------------------

struct KeyCase {
  const char* what;
  std::uint32_t format, pixel, key;
  bool keyed;
};

class ColorKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ColorKey, TurnsExactMatchesIntoTransparentBlack) {
  const KeyCase& c = GetParam();
  // The unkeyed decode is the reference for cases that must not be keyed.
  const pixel::ColorValue plain = DecodeOne(c.format, c.pixel);
  const pixel::ColorValue v = DecodeOne(c.format, c.pixel, c.key);
  if (c.keyed) {
    EXPECT_TRUE(v.r == 0 && v.g == 0 && v.b == 0 && v.a == 0) << c.what;
  } else {
    EXPECT_TRUE(v.r == plain.r && v.g == plain.g && v.b == plain.b && v.a == plain.a) << c.what;
  }
}

// A key must match the decoded pixel exactly, alpha included. R5G6B5 red 16 does not land on any
// eight-bit value, and key 0 disables keying.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorKey,
    ::testing::Values(KeyCase{"black X8R8G8B8 under an opaque black key", 22, 0x00000000, 0xFF000000, true},
                      KeyCase{"key 0 is no key", 21, 0x00000000, 0x00000000, false},
                      KeyCase{"R5G6B5 magenta decodes exactly", 23, 0xF81F, 0xFFFF00FF, true},
                      KeyCase{"R5G6B5 red 16 matches no 8-bit key", 23, 16u << 11, 0xFF840000, false},
                      KeyCase{"alpha takes part", 21, 0x80FF00FF, 0xFFFF00FF, false},
                      KeyCase{"A8R8G8B8 exact", 21, 0x80102030, 0x80102030, true},
                      KeyCase{"bump data is never keyed", 60, 0x0000, 0xFF000000, false}));

TEST(ColorKey, HeldOnceAsFloatsWithTheDecodersFactor) {
  TestSurface img(21, 1, 1);
  // The key 0x80FF4001 is held as floats built with the same 1/255 factor as decoding, so an exact
  // float comparison matches decoded pixels.
  auto codec = pixel::CreatePixelCodec(img.Whole(0x80FF4001u));
  EXPECT_TRUE(codec->colorKeyed);
  EXPECT_EQ(codec->colorKey.r, 255 * base::kInv255);
  EXPECT_EQ(codec->colorKey.g, 64 * base::kInv255);
  EXPECT_EQ(codec->colorKey.b, 1 * base::kInv255);
  EXPECT_EQ(codec->colorKey.a, 128 * base::kInv255);
}

// ---- ordered dither ---------------------------------------------------------------------------

TEST(OrderedDither, GreyIntoR5G6B5FollowsTheMatrixAndShiftsOneColumnPerSlice) {
  const int matrix[4][4] = {{31, 15, 27, 11}, {7, 23, 3, 19}, {25, 9, 29, 13}, {1, 17, 5, 21}};
  TestSurface img(23, 4, 4, 2);
  pixel::PixelBox box = img.Whole();
  box.dither = pixel::FilterDither;
  // Format 23 with FilterDither uses the ordered table, while DecodeOne and EncodeOne use the
  // constant one.
  auto codec = pixel::CreatePixelCodec(box);
  const std::vector<pixel::ColorValue> grey(4, pixel::ColorValue{0.5f, 0.5f, 0.5f, 1});
  // Every row of both slices is encoded before any pixel is read back.
  for (std::uint32_t z = 0; z < 2; ++z)
    for (std::uint32_t y = 0; y < 4; ++y) codec->EncodeRow(y, z, grey.data());
  for (std::uint32_t z = 0; z < 2; ++z) {
    for (std::uint32_t y = 0; y < 4; ++y) {
      for (std::uint32_t x = 0; x < 4; ++x) {
        // Red is the top five bits, and the dither column is shifted by the slice index through (x
        // + z) & 3.
        const std::uint32_t red = img.Get(x, y, z) >> 11;
        // 0.5 * 31 = 15.5: the offset decides between 15 and 16.
        EXPECT_EQ(red, matrix[y][(x + z) & 3] >= 16 ? 16u : 15u) << x << "," << y << "," << z;
      }
    }
  }
}
