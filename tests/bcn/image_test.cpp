// The surface driver: the same bytes for any number of workers, the number of workers, edge blocks
// completed by repeating the last column and row, decoding that writes only inside the image, and
// refused arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "test_blocks.h"

namespace {

// A pixel buffer whose rows may be longer than width x 4 bytes. View lends out rgba's storage, so
// the Image must stay alive while the view is in use.
struct Image {
  std::uint32_t width, height;
  std::size_t rowBytes;
  std::vector<std::uint8_t> rgba;
  bcn::ImageView View() const { return {rgba.data(), width, height, rowBytes}; }
};

// Noise over gradients, alpha included; rows padded past the last pixel with bytes that must not
// leak into any block.
Image MakeImage(std::uint32_t width, std::uint32_t height, std::size_t padding) {
  // Each row is width x 4 bytes plus the padding; for example, 5 wide with 4 of padding gives
  // 24-byte rows. The 0xA5 fill stays in the padding bytes, so any block that read past a row's
  // last pixel would differ from the expected blocks below.
  Image im{width, height, std::size_t(width) * 4 + padding, {}};
  im.rgba.assign(im.rowBytes * height, 0xA5);
  // The seed comes from the size, so each size gets its own fixed noise; for example, 13 x 7 seeds
  // 13 x 131 + 7 = 1710.
  bcn_test::Lcg rng{width * 131 + height};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &im.rgba[y * im.rowBytes + x * 4];
      // Four bits of noise are added to coordinate ramps, and the uint8 casts wrap on wide images.
      // For example, x = 40 gives 280 plus the noise, stored modulo 256.
      p[0] = std::uint8_t(x * 7 + (rng.Next() & 15)), p[1] = std::uint8_t(y * 5 + (rng.Next() & 15));
      p[2] = std::uint8_t((x ^ y) * 3), p[3] = std::uint8_t(x * 11 + y * 3);
    }
  return im;
}

// The output is sized exactly by EncodedBytes, and an empty string means success. EXPECT rather
// than ASSERT lets a failed encode still return its zero-filled buffer, so the comparison that
// follows reports the failure too.
std::vector<std::uint8_t> Encode(const Image& im, bcn::Format format, bcn::Options options) {
  std::vector<std::uint8_t> out(bcn::EncodedBytes(format, im.width, im.height));
  EXPECT_EQ(bcn::EncodeImage(im.View(), format, options, out.data(), out.size()), "");
  return out;
}

struct SizeCase {
  std::uint32_t width, height;
};
class ImageSizes : public testing::TestWithParam<SizeCase> {};

// The one-worker output is the reference. The counts include one above the block count of the
// small sizes, and 0, which asks EncodeThreads to choose.
TEST_P(ImageSizes, EveryThreadCountWritesTheSameBytes) {
  const Image im = MakeImage(GetParam().width, GetParam().height, 12);
  for (int f = 0; f < bcn::kFormatCount; ++f) {
    const auto format = static_cast<bcn::Format>(f);
    bcn::Options options;
    options.threads = 1;
    const std::vector<std::uint8_t> single = Encode(im, format, options);
    for (unsigned threads : {2u, 3u, 7u, 0u}) {
      options.threads = threads;
      EXPECT_EQ(Encode(im, format, options), single) << bcn::FormatName(format) << " with " << threads << " workers";
    }
  }
}

// With 65 536 blocks giving work for 32 threads, each thread's share is 2048 blocks. So a ceiling
// of 64 still yields 32, and 4096 x 8 (1024 x 2 = 2048 blocks) yields 1. The table expects an
// explicit 7 on that image to become 2, one per block row.
TEST(EncodeThreads, AnExplicitCountIsKeptAndTheAutomaticOneFollowsTheWorkUpToItsCeiling) {
  struct Case {
    std::uint32_t width, height;
    unsigned threads, mostThreads, expected;
  };
  // 1024 x 1024 has 65 536 blocks, work for 32 threads; 64 x 64 has 256, work for one.
  const Case cases[] = {
      {1024, 1024, 0, 2, 2}, {1024, 1024, 0, 1, 1}, {1024, 1024, 0, 8, 8}, {1024, 1024, 0, 64, 32},
      {64, 64, 0, 8, 1},     {1024, 1024, 3, 1, 3}, {64, 64, 3, 0, 3},     {4096, 8, 7, 0, 2},  // two block rows
      {4096, 8, 0, 8, 1},    {1, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    bcn::Options options;
    options.threads = c.threads;
    options.mostThreads = c.mostThreads;
    EXPECT_EQ(bcn::EncodeThreads(c.width, c.height, options), c.expected)
        << c.width << "x" << c.height << ", threads " << c.threads << ", most " << c.mostThreads;
  }
}

// Each expected block is rebuilt from clamped pixels and encoded on its own with default options.
// The test then requires the image encoder's bytes for that block to match exactly.
TEST_P(ImageSizes, EdgeBlocksRepeatTheLastColumnAndRow) {
  const Image im = MakeImage(GetParam().width, GetParam().height, 4);
  const std::uint32_t blocksX = (im.width + 3) / 4, blocksY = (im.height + 3) / 4;
  for (int f = 0; f < bcn::kFormatCount; ++f) {
    const auto format = static_cast<bcn::Format>(f);
    const std::vector<std::uint8_t> image = Encode(im, format, bcn::Options{});
    const std::uint32_t bytes = bcn::BlockBytes(format);
    for (std::uint32_t by = 0; by < blocksY; ++by)
      for (std::uint32_t bx = 0; bx < blocksX; ++bx) {
        bcn_test::Block block;
        for (std::uint32_t i = 0; i < 16; ++i) {
          // This repeats the last column and row. For 5 x 3, texel 1 of block (1,0) reads x =
          // min(5, 4) = 4 and y = min(1, 2) = 1.
          const std::uint32_t x = std::min(bx * 4 + i % 4, im.width - 1), y = std::min(by * 4 + i / 4, im.height - 1);
          std::memcpy(&block[4 * i], &im.rgba[y * im.rowBytes + x * 4], 4);
        }
        std::uint8_t expected[16];
        bcn::EncodeBlock(format, block.data(), bcn::Options{}, expected);
        // Blocks are stored row-major with no padding, so block (bx, by) begins at (by x blocksX +
        // bx) x BlockBytes.
        ASSERT_EQ(std::memcmp(expected, &image[(std::size_t(by) * blocksX + bx) * bytes], bytes), 0)
            << bcn::FormatName(format) << " block " << bx << "," << by;
      }
  }
}

// The source has no padding, while the output rows carry 8 extra bytes prefilled with 0xEE. Only
// height rows are allocated, so a write of a partial block's lower texels would also land outside
// the buffer.
TEST_P(ImageSizes, DecodeWritesOnlyInsideTheImage) {
  const Image im = MakeImage(GetParam().width, GetParam().height, 0);
  const std::vector<std::uint8_t> blocks = Encode(im, bcn::Format::kBC3, bcn::Options{});
  const std::size_t rowBytes = std::size_t(im.width) * 4 + 8;
  std::vector<std::uint8_t> out(rowBytes * im.height, 0xEE);
  ASSERT_EQ(
      bcn::DecodeImage(blocks.data(), blocks.size(), bcn::Format::kBC3, im.width, im.height, out.data(), rowBytes), "");
  const std::uint32_t blocksX = (im.width + 3) / 4;
  for (std::uint32_t y = 0; y < im.height; ++y) {
    for (std::uint32_t x = 0; x < im.width; ++x) {
      std::uint8_t block[64];
      // BC3 blocks take 16 bytes, and texel (x, y) sits at index 4 x (y mod 4) + x mod 4 in the
      // decoded 4 x 4 block.
      bcn::DecodeBlock(bcn::Format::kBC3, &blocks[(std::size_t(y / 4) * blocksX + x / 4) * 16], block);
      ASSERT_EQ(std::memcmp(&out[y * rowBytes + x * 4], block + 4 * (4 * (y % 4) + x % 4), 4), 0) << x << "," << y;
    }
    // The bytes after each row's last pixel must still hold the fill.
    for (std::size_t b = std::size_t(im.width) * 4; b < rowBytes; ++b) ASSERT_EQ(out[y * rowBytes + b], 0xEE);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageSizes,
                         testing::Values(SizeCase{1, 1}, SizeCase{4, 4}, SizeCase{5, 3}, SizeCase{13, 7},
                                         SizeCase{64, 36}, SizeCase{3, 41},
                                         SizeCase{260, 132}),  // enough blocks for automatic workers
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A side of 0xFFFFFFFF rounds up to 2^30 blocks, so 2^60 blocks in all. At 8 bytes that is 2^63,
// which fits; at 16 it needs 2^64 and is refused as 0, as is the unknown format 9.
TEST(EncodedBytes, CountsWholeBlocksAndRefusesOverflow) {
  EXPECT_EQ(bcn::EncodedBytes(bcn::Format::kBC1, 5, 3), 2u * 1 * 8);
  EXPECT_EQ(bcn::EncodedBytes(bcn::Format::kBC3, 8, 8), 4u * 16);
  EXPECT_EQ(bcn::EncodedBytes(bcn::Format::kBC1, 0, 8), 0u);
  EXPECT_EQ(bcn::EncodedBytes(bcn::Format::kBC5, 0xFFFFFFFFu, 0xFFFFFFFFu), 0u);  // 2^60 blocks of 16 bytes
  EXPECT_EQ(bcn::EncodedBytes(bcn::Format::kBC1, 0xFFFFFFFFu, 0xFFFFFFFFu), std::uint64_t(1) << 63);
  EXPECT_EQ(bcn::EncodedBytes(static_cast<bcn::Format>(9), 4, 4), 0u);
}

// Refused arguments: one sentence naming the check, and the output left as it was.
struct RefusalCase {
  // Each case spoils one argument of a valid 8 x 8 BC1 call. nullOut exists because spoil receives
  // only the size, not the output pointer.
  const char* name;
  void (*spoil)(bcn::ImageView& view, bcn::Format& format, bcn::Options& options, std::size_t& outBytes, bool& nullOut);
  const char* message;  // a part of the expected sentence
};
const RefusalCase kRefusals[] = {
    {"empty", [](bcn::ImageView& v, bcn::Format&, bcn::Options&, std::size_t&, bool&) { v.width = 0; }, "is empty"},
    {"null_pixels", [](bcn::ImageView& v, bcn::Format&, bcn::Options&, std::size_t&, bool&) { v.rgba = nullptr; },
     "pixel pointer is null"},
    {"short_rows", [](bcn::ImageView& v, bcn::Format&, bcn::Options&, std::size_t&, bool&) { v.rowBytes = 15; },
     "fewer than width x 4"},
    {"rows_past_address_space",
     [](bcn::ImageView& v, bcn::Format&, bcn::Options&, std::size_t&, bool&) { v.rowBytes = SIZE_MAX / 2; },
     "exceeds the address space"},
    {"huge_size",  // 2^60 blocks of 16 bytes
     [](bcn::ImageView& v, bcn::Format& f, bcn::Options&, std::size_t&, bool&) {
       v.width = v.height = 0xFFFFFFFFu;
       f = bcn::Format::kBC3;
     },
     "exceeds 64 bits"},
    {"huge_rows",  // 2^63 bytes of blocks fit, but the rows given are far too short
     [](bcn::ImageView& v, bcn::Format&, bcn::Options&, std::size_t&, bool&) { v.width = v.height = 0xFFFFFFFFu; },
     "fewer than width x 4"},
    {"unknown_format",
     [](bcn::ImageView&, bcn::Format& f, bcn::Options&, std::size_t&, bool&) {
       f = static_cast<bcn::Format>(bcn::kFormatCount);
     },
     "unknown format"},
    {"unknown_quality",
     [](bcn::ImageView&, bcn::Format&, bcn::Options& o, std::size_t&, bool&) {
       o.quality = static_cast<bcn::Quality>(3);
     },
     "unknown quality"},
    {"unknown_weights",
     [](bcn::ImageView&, bcn::Format&, bcn::Options& o, std::size_t&, bool&) {
       o.weights = static_cast<bcn::Weights>(2);
     },
     "unknown channel weights"},
    {"unknown_simd",
     [](bcn::ImageView&, bcn::Format&, bcn::Options& o, std::size_t&, bool&) {
       o.maxSimd = static_cast<bcn::SimdLevel>(4);
     },
     "unknown SIMD level"},
    {"small_output", [](bcn::ImageView&, bcn::Format&, bcn::Options&, std::size_t& n, bool&) { n -= 1; },
     "smaller than the"},
    {"null_output", [](bcn::ImageView&, bcn::Format&, bcn::Options&, std::size_t&, bool& nullOut) { nullOut = true; },
     "output pointer is null"},
};

class EncodeRefuses : public testing::TestWithParam<RefusalCase> {};

// The output vector keeps its full size even when outBytes is reduced, so a write past the stated
// size would still change a byte and fail the 0x5C check.
TEST_P(EncodeRefuses, NamesTheCheckAndWritesNothing) {
  const Image im = MakeImage(8, 8, 0);
  bcn::ImageView view = im.View();
  bcn::Format format = bcn::Format::kBC1;
  bcn::Options options;
  std::vector<std::uint8_t> out(bcn::EncodedBytes(format, 8, 8), 0x5C);
  std::size_t outBytes = out.size();
  bool nullOut = false;
  GetParam().spoil(view, format, options, outBytes, nullOut);
  const std::string error = bcn::EncodeImage(view, format, options, nullOut ? nullptr : out.data(), outBytes);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // An rfind starting at position 0 returns 0 only when the string begins with the prefix.
  EXPECT_EQ(error.rfind("bcn: ", 0), 0u) << error;
  for (std::uint8_t b : out) ASSERT_EQ(b, 0x5C);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeRefuses, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(DecodeRefuses, ShortBlocksNullPointersAndSmallRows) {
  // The 8 x 8 BC1 image takes 4 blocks of 8 bytes, 32 in all. Each call below spoils one argument;
  // 31-byte rows are one short of 8 x 4.
  std::vector<std::uint8_t> blocks(bcn::EncodedBytes(bcn::Format::kBC1, 8, 8)), rgba(8 * 8 * 4, 0x33);
  EXPECT_NE(bcn::DecodeImage(blocks.data(), blocks.size() - 1, bcn::Format::kBC1, 8, 8, rgba.data(), 32)
                .find("fewer than the"),
            std::string::npos);
  EXPECT_NE(bcn::DecodeImage(nullptr, blocks.size(), bcn::Format::kBC1, 8, 8, rgba.data(), 32).find("block pointer"),
            std::string::npos);
  EXPECT_NE(bcn::DecodeImage(blocks.data(), blocks.size(), bcn::Format::kBC1, 8, 8, nullptr, 32).find("pixel pointer"),
            std::string::npos);
  EXPECT_NE(bcn::DecodeImage(blocks.data(), blocks.size(), bcn::Format::kBC1, 8, 8, rgba.data(), 31).find("row bytes"),
            std::string::npos);
  // No refused decode may have touched the pixels.
  for (std::uint8_t b : rgba) ASSERT_EQ(b, 0x33);
}

}  // namespace
