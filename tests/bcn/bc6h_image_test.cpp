// The BC6H surface driver: the same bytes for any number of workers, edge blocks completed by
// repeating the last column and row, RGB and RGBA views alike, the negative count taken from the
// image's own values, decoding that writes only inside the image, and refused arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bcn/bc6h.h"
#include "test_blocks.h"

namespace {

using bcn::Bc6hSign;

// Pixels plus the view handed to the encoder. rowFloats is the row stride in floats and may exceed
// width * channels.
struct FloatImage {
  std::uint32_t width, height, channels;
  std::size_t rowFloats;
  std::vector<float> pixels;
  bcn::FloatImageView View() const { return {pixels.data(), width, height, channels, rowFloats}; }
};

// Bright and dark gradients with noise, some values negative; rows padded with values that must
// not reach any block.
FloatImage MakeImage(std::uint32_t width, std::uint32_t height, std::uint32_t channels, std::size_t padding) {
  // The stride adds `padding` floats after each row's texels.
  FloatImage im{width, height, channels, std::size_t(width) * channels + padding, {}};
  // Every float starts at 12345, so padding and untouched alpha keep a value that would show in a
  // block if read.
  im.pixels.assign(im.rowFloats * height, 12345.0f);
  // Seeded from the size, so each size gets its own reproducible noise.
  bcn_test::Lcg rng{width * 131 + height};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      float* p = &im.pixels[y * im.rowFloats + x * channels];
      // Red grows with x squared plus noise below 1.
      p[0] = 0.01f * float(x * x) + float(rng.Next() & 15) / 16.0f;
      // Green is 40/(1+y) minus up to 15, so lower rows go negative.
      p[1] = 40.0f / float(1 + y) - float(rng.Next() & 15);
      // Blue steps through 0..210 in a checker of x xor y.
      p[2] = float((x ^ y) & 7) * 30.0f;
      if (channels == 4) p[3] = -7.0f;  // alpha: never read
    }
  return im;
}

// The output is sized with Bc6hEncodedBytes; an empty returned string means the encoder accepted
// the arguments.
std::vector<std::uint8_t> Encode(const FloatImage& im, Bc6hSign sign, bcn::Options options,
                                 std::uint64_t* negatives = nullptr) {
  std::vector<std::uint8_t> out(bcn::Bc6hEncodedBytes(im.width, im.height));
  EXPECT_EQ(bcn::EncodeBc6hImage(im.View(), sign, options, out.data(), out.size(), negatives), "");
  return out;
}

struct SizeCase {
  std::uint32_t width, height;
};
class Bc6hImageSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(Bc6hImageSizes, EveryThreadCountWritesTheSameBytes) {
  const FloatImage im = MakeImage(GetParam().width, GetParam().height, 3, 5);
  for (Bc6hSign sign : {Bc6hSign::kUnsigned, Bc6hSign::kSigned}) {
    bcn::Options options;
    options.quality = bcn::Quality::kFast;
    options.threads = 1;
    const std::vector<std::uint8_t> single = Encode(im, sign, options);
    // Each worker setting, 0 included, must match the single-worker bytes in both signs.
    for (unsigned threads : {2u, 3u, 0u}) {
      options.threads = threads;
      EXPECT_EQ(Encode(im, sign, options), single) << threads << " workers";
    }
  }
}

// The image with its last column and row repeated to whole blocks encodes to the same blocks.
TEST_P(Bc6hImageSizes, EdgeBlocksRepeatTheLastColumnAndRow) {
  const SizeCase size = GetParam();
  const FloatImage im = MakeImage(size.width, size.height, 4, 0);
  // Rounded up to whole 4x4 blocks: 13 becomes 16, 4 stays 4.
  const std::uint32_t fullWidth = (size.width + 3) / 4 * 4, fullHeight = (size.height + 3) / 4 * 4;
  FloatImage full{fullWidth, fullHeight, 4, std::size_t(fullWidth) * 4, std::vector<float>(std::size_t(fullWidth) * fullHeight * 4)};
  for (std::uint32_t y = 0; y < fullHeight; ++y)
    for (std::uint32_t x = 0; x < fullWidth; ++x)
      std::memcpy(&full.pixels[(y * fullWidth + x) * 4],
                  &im.pixels[std::min(y, size.height - 1) * im.rowFloats + std::min(x, size.width - 1) * 4],
                  4 * sizeof(float));
  bcn::Options options;
  options.quality = bcn::Quality::kFast;
  EXPECT_EQ(Encode(im, Bc6hSign::kSigned, options), Encode(full, Bc6hSign::kSigned, options));
}

// Decoding writes the image's pixels (alpha 1.0) and nothing past them in the padded rows.
TEST_P(Bc6hImageSizes, DecodingWritesOnlyInsideTheImage) {
  const SizeCase size = GetParam();
  const FloatImage im = MakeImage(size.width, size.height, 3, 0);
  const std::vector<std::uint8_t> blocks = Encode(im, Bc6hSign::kUnsigned, bcn::Options{});
  // Four halves per RGBA pixel plus 3 spare halves per row that must keep 0xDEAD.
  const std::size_t rowHalves = std::size_t(size.width) * 4 + 3;
  // Seven more guard halves follow the last row.
  std::vector<std::uint16_t> halves(rowHalves * size.height + 7, 0xDEAD);
  ASSERT_EQ(bcn::DecodeBc6hImage(blocks.data(), blocks.size(), Bc6hSign::kUnsigned, size.width, size.height,
                                 halves.data(), rowHalves),
            "");
  for (std::uint32_t y = 0; y < size.height; ++y)
    for (std::size_t k = 0; k < rowHalves; ++k) {
      const std::uint16_t h = halves[y * rowHalves + k];
      if (k >= std::size_t(size.width) * 4) {
        ASSERT_EQ(h, 0xDEAD) << "row " << y << " written past its end";
      } else if (k % 4 == 3) {
        ASSERT_EQ(h, 0x3C00) << "alpha of pixel " << k / 4 << ", row " << y;
      } else {
        // UF16 halves have no sign, so the top bit must be clear.
        ASSERT_EQ(h & 0x8000, 0) << "UF16 texel negative";
      }
    }
  for (std::size_t k = rowHalves * size.height; k < halves.size(); ++k) ASSERT_EQ(halves[k], 0xDEAD);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Bc6hImageSizes,
                         testing::Values(SizeCase{1, 1}, SizeCase{5, 3}, SizeCase{4, 4}, SizeCase{13, 9},
                                         SizeCase{64, 37}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Negative values are counted once each, however often an edge block repeats them, and only for UF16.
TEST(Bc6hImageNegatives, CountTheImagesOwnValues) {
  // The size 13x9 leaves partial blocks whose repeated edge texels must not be counted twice. The
  // 2 padding floats hold the positive 12345.
  const FloatImage im = MakeImage(13, 9, 4, 2);
  std::uint64_t expected = 0;
  for (std::uint32_t y = 0; y < im.height; ++y)
    for (std::uint32_t x = 0; x < im.width; ++x)
      for (int c = 0; c < 3; ++c) expected += im.pixels[y * im.rowFloats + x * 4 + c] < 0.0f ? 1 : 0;
  ASSERT_GT(expected, 0u);
  // Starting at 99 shows that the encoder overwrites the count rather than adding to it.
  std::uint64_t negatives = 99;
  Encode(im, Bc6hSign::kUnsigned, bcn::Options{}, &negatives);
  EXPECT_EQ(negatives, expected);
  // The same variable is reused; SF16 keeps negatives, so it reports 0.
  Encode(im, Bc6hSign::kSigned, bcn::Options{}, &negatives);
  EXPECT_EQ(negatives, 0u);
}

// A named single change to otherwise valid arguments, with the text the error must contain.
struct RefusalCase {
  const char* name;
  // Mutates whichever argument the case breaks. nullOut asks the caller to pass a null output
  // pointer.
  void (*change)(bcn::FloatImageView& view, bcn::Options& options, Bc6hSign& sign, std::size_t& outBytes,
                 bool& nullOut);
  const char* reason;  // a part of the sentence
};

const RefusalCase kRefusals[] = {
    {"zero_width", [](bcn::FloatImageView& v, bcn::Options&, Bc6hSign&, std::size_t&, bool&) { v.width = 0; },
     "is empty"},
    {"zero_height", [](bcn::FloatImageView& v, bcn::Options&, Bc6hSign&, std::size_t&, bool&) { v.height = 0; },
     "is empty"},
    {"null_pixels", [](bcn::FloatImageView& v, bcn::Options&, Bc6hSign&, std::size_t&, bool&) { v.pixels = nullptr; },
     "pointer is null"},
    {"two_channels", [](bcn::FloatImageView& v, bcn::Options&, Bc6hSign&, std::size_t&, bool&) { v.channels = 2; },
     "3 (RGB) or 4 (RGBA)"},
    {"short_rows", [](bcn::FloatImageView& v, bcn::Options&, Bc6hSign&, std::size_t&, bool&) { v.rowFloats = 8 * 4 - 1; },
     "shorter than width"},
    {"rows_past_the_address_space",
     [](bcn::FloatImageView& v, bcn::Options&, Bc6hSign&, std::size_t&, bool&) {
       // Over 8 rows this stride spans more floats than size_t can hold.
       v.rowFloats = std::numeric_limits<std::size_t>::max() / 2;
     },
     "address space"},
    {"encoded_size_past_64_bits",
     [](bcn::FloatImageView& v, bcn::Options&, Bc6hSign&, std::size_t&, bool&) {
       // The image is (2^32+2)/4 = 2^30 blocks each way, so 2^60 blocks times 16 bytes is 2^64
       // bytes, one past the 64-bit range.
       v.width = v.height = 0xFFFFFFFFu;
     },
     "exceeds 64 bits"},
    {"small_output", [](bcn::FloatImageView&, bcn::Options&, Bc6hSign&, std::size_t& n, bool&) { n -= 1; },
     "smaller than"},
    {"null_output", [](bcn::FloatImageView&, bcn::Options&, Bc6hSign&, std::size_t&, bool& null) { null = true; },
     "output pointer is null"},
    {"unknown_quality",
     [](bcn::FloatImageView&, bcn::Options& o, Bc6hSign&, std::size_t&, bool&) { o.quality = bcn::Quality(7); },
     "unknown quality"},
    {"unknown_simd_level",
     [](bcn::FloatImageView&, bcn::Options& o, Bc6hSign&, std::size_t&, bool&) { o.maxSimd = bcn::SimdLevel(9); },
     "unknown SIMD"},
    {"unknown_sign", [](bcn::FloatImageView&, bcn::Options&, Bc6hSign& s, std::size_t&, bool&) { s = Bc6hSign(2); },
     "unknown sign"},
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Bc6hImageRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Bc6hImageRefusals, NameTheArgumentAndWriteNothing) {
  const RefusalCase& c = GetParam();
  const FloatImage im = MakeImage(8, 8, 4, 0);
  bcn::FloatImageView view = im.View();
  bcn::Options options;
  Bc6hSign sign = Bc6hSign::kUnsigned;
  // Filled with 0x5A, so any byte written despite a refusal shows.
  std::vector<std::uint8_t> out(bcn::Bc6hEncodedBytes(8, 8), 0x5A);
  std::size_t outBytes = out.size();
  bool nullOut = false;
  c.change(view, options, sign, outBytes, nullOut);
  // The count must stay 77: a refusal leaves it untouched.
  std::uint64_t negatives = 77;
  const std::string error =
      bcn::EncodeBc6hImage(view, sign, options, nullOut ? nullptr : out.data(), outBytes, &negatives);
  EXPECT_NE(error.find(c.reason), std::string::npos) << "got: " << error;
  // Every error begins with the prefix "bc6h: ".
  EXPECT_EQ(error.rfind("bc6h: ", 0), 0u) << error;
  EXPECT_EQ(negatives, 77u);
  for (std::uint8_t b : out) ASSERT_EQ(b, 0x5A) << "written despite the refusal";
}

INSTANTIATE_TEST_SUITE_P(Arguments, Bc6hImageRefusals, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

struct DecodeRefusal {
  const char* name;
  std::uint32_t width, height;
  // blockBytesLess is subtracted from the full encoded size; rowHalves is the output row stride in
  // halves.
  std::size_t blockBytesLess, rowHalves;
  bool nullBlocks, nullOut;
  Bc6hSign sign;
  const char* reason;
};

TEST(Bc6hImageDecodeRefusals, NameTheArgumentAndWriteNothing) {
  const DecodeRefusal cases[] = {
      {"few_blocks", 8, 8, 1, 32, false, false, Bc6hSign::kUnsigned, "are fewer than"},
      {"null_blocks", 8, 8, 0, 32, true, false, Bc6hSign::kUnsigned, "block pointer is null"},
      {"null_pixels", 8, 8, 0, 32, false, true, Bc6hSign::kUnsigned, "half pointer is null"},
      {"short_rows", 8, 8, 0, 31, false, false, Bc6hSign::kUnsigned, "shorter than width"},
      {"empty", 0, 8, 0, 32, false, false, Bc6hSign::kUnsigned, "is empty"},
      {"unknown_sign", 8, 8, 0, 32, false, false, Bc6hSign(5), "unknown sign"},
  };
  // Every case is refused before any block would be decoded, so the bytes' contents do not matter.
  const std::vector<std::uint8_t> blocks(bcn::Bc6hEncodedBytes(8, 8), 0x03);
  for (const DecodeRefusal& c : cases) {
    // Eight rows of 32 halves, filled with 0xBEEF so any write shows.
    std::vector<std::uint16_t> halves(32 * 8, 0xBEEF);
    const std::string error =
        bcn::DecodeBc6hImage(c.nullBlocks ? nullptr : blocks.data(), blocks.size() - c.blockBytesLess, c.sign, c.width,
                             c.height, c.nullOut ? nullptr : halves.data(), c.rowHalves);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << " got: " << error;
    for (std::uint16_t h : halves) ASSERT_EQ(h, 0xBEEF) << c.name << ": written despite the refusal";
  }
}

}  // namespace
