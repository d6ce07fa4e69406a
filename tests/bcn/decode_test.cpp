// The block decoders: hand-made blocks with the values each format defines (interpolants
// truncated), and Pillow, an independent decoder, reading what our encoder wrote: its pixels must
// equal our decoder's exactly.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "test_blocks.h"
#include "tests/support/foreign_decoders.h"
#include "tests/support/image_files.h"

namespace {

struct DecodeCase {
  const char* name;
  bcn::Format format;
  std::array<std::uint8_t, 16> block;
  int pixel;                         // the pixel checked
  std::array<std::uint8_t, 4> rgba;  // its expected value
};

// Index words: pixel 0 in the lowest bits. Colours: 0xF800 red (255, 0, 0), 0x001F blue (0, 0, 255).
const DecodeCase kDecodeCases[] = {
    // BC1 four colours (c0 > c1): red, blue, 2/3 red + 1/3 blue, 1/3 red + 2/3 blue.
    {"bc1_four_entry0", bcn::Format::kBC1, {0x00, 0xF8, 0x1F, 0x00, 0xE4}, 0, {255, 0, 0, 255}},
    {"bc1_four_entry1", bcn::Format::kBC1, {0x00, 0xF8, 0x1F, 0x00, 0xE4}, 1, {0, 0, 255, 255}},
    {"bc1_four_entry2", bcn::Format::kBC1, {0x00, 0xF8, 0x1F, 0x00, 0xE4}, 2, {170, 0, 85, 255}},
    {"bc1_four_entry3", bcn::Format::kBC1, {0x00, 0xF8, 0x1F, 0x00, 0xE4}, 3, {85, 0, 170, 255}},
    // BC1 three colours (c0 <= c1): the midpoint truncates 127.5, entry 3 is transparent black.
    {"bc1_three_midpoint", bcn::Format::kBC1, {0x1F, 0x00, 0x00, 0xF8, 0xE4}, 2, {127, 0, 127, 255}},
    {"bc1_three_transparent", bcn::Format::kBC1a, {0x1F, 0x00, 0x00, 0xF8, 0xE4}, 3, {0, 0, 0, 0}},
    {"bc1_equal_ends_transparent", bcn::Format::kBC1, {0x1F, 0x00, 0x1F, 0x00, 0xFF}, 0, {0, 0, 0, 0}},
    // Green 6 bits: code 32 expands to 130, blue 5 bits code 16 to 132.
    {"bc1_bit_replication", bcn::Format::kBC1, {0x10, 0x04, 0x00, 0x00, 0x00}, 0, {0, 130, 132, 255}},
    // BC2: 4-bit alpha times 17; the colour half reads four colours even with c0 <= c1.
    {"bc2_alpha_nibble",
     bcn::Format::kBC2,
     {0x5A, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4},
     1,
     {255, 0, 0, 85}},
    {"bc2_four_colours_forced",
     bcn::Format::kBC2,
     {0x5A, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4},
     3,
     {170, 0, 85, 0}},
    // BC4 eight levels from 200 to 10: pixel 1 has index 2, (6 * 200 + 10) / 7 = 172.86.
    {"bc4_eight_level", bcn::Format::kBC4, {200, 10, 0x10, 0, 0, 0, 0, 0}, 1, {172, 0, 0, 255}},
    // Pixel 0 index 7 = (200 + 6 * 10) / 7 = 37.14.
    {"bc4_eight_level_last", bcn::Format::kBC4, {200, 10, 0x07, 0, 0, 0, 0, 0}, 0, {37, 0, 0, 255}},
    // Six levels from 10 to 200: index 2 = (4 * 10 + 200) / 5 = 48, index 6 = 0, index 7 = 255.
    {"bc4_six_level", bcn::Format::kBC4, {10, 200, 0x02, 0, 0, 0, 0, 0}, 0, {48, 0, 0, 255}},
    {"bc4_six_level_zero", bcn::Format::kBC4, {10, 200, 0x06, 0, 0, 0, 0, 0}, 0, {0, 0, 0, 255}},
    {"bc4_six_level_full", bcn::Format::kBC4, {10, 200, 0x07, 0, 0, 0, 0, 0}, 0, {255, 0, 0, 255}},
    // Indices span bytes: pixel 2's index is bits 6-8 (byte 2 bit 6 and 7, byte 3 bit 0).
    {"bc4_index_across_bytes", bcn::Format::kBC4, {200, 10, 0x80, 0x01, 0, 0, 0, 0}, 2, {64, 0, 0, 255}},
    // BC3: the alpha ramp, then four colours.
    {"bc3_alpha_and_colour",
     bcn::Format::kBC3,
     {10, 200, 0x02, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0x02},
     0,
     {170, 0, 85, 48}},
    // BC5: red from the first half, green from the second.
    {"bc5_two_channels",
     bcn::Format::kBC5,
     {200, 10, 0x02, 0, 0, 0, 0, 0, 10, 200, 0x07, 0, 0, 0, 0, 0},
     0,
     {172, 255, 0, 255}},
};

class DecodeBlock : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBlock, GivesTheFormatsValue) {
  const DecodeCase& c = GetParam();
  std::uint8_t rgba[64];
  bcn::DecodeBlock(c.format, c.block.data(), rgba);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(int(rgba[4 * c.pixel + k]), int(c.rgba[k])) << "channel " << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeBlock, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(DecodeBC4Block, WritesOneValuePerPixel) {
  const std::uint8_t block[8] = {10, 200, 0x07, 0, 0, 0, 0, 0};
  std::uint8_t values[16];
  bcn::DecodeBC4Block(block, values);
  EXPECT_EQ(values[0], 255);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(values[i], 10) << i;
}

std::uint32_t FourCc(const char* code) {
  return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
         std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

struct PillowCase {
  bcn::Format format;
  const char* fourCC;
  std::uint32_t channels;  // bit c: Pillow's channel c is compared (BC4 reads as grey, BC5 without blue)
};
class DecodesInPillow : public testing::TestWithParam<PillowCase> {};

TEST_P(DecodesInPillow, SamePixelsAsOurDecoder) {
  if (!foreign::HavePillow())
    GTEST_SKIP() << "python3 with PIL (Debian python3-pil) not found; independent decode skipped";
  const PillowCase& c = GetParam();
  const std::uint32_t w = 64, h = 32;
  // Every block shape of the test stream, at every quality: all modes and index patterns occur.
  std::vector<std::uint8_t> blocks(bcn::EncodedBytes(c.format, w, h));
  bcn_test::Lcg rng{99};
  const std::uint32_t bytes = bcn::BlockBytes(c.format);
  for (std::uint32_t k = 0; k < (w / 4) * (h / 4); ++k) {
    bcn::Options options;
    options.quality = static_cast<bcn::Quality>(k % 3);
    bcn::EncodeBlock(c.format, bcn_test::MixedBlock(k, rng).data(), options, blocks.data() + k * bytes);
  }
  std::vector<std::uint8_t> ours(std::size_t(w) * h * 4);
  ASSERT_EQ(bcn::DecodeImage(blocks.data(), blocks.size(), c.format, w, h, ours.data(), w * 4), "");

  const std::string name = std::string("plenvora_bcn_") + bcn::FormatName(c.format) + ".dds";
  const std::optional<Bytes> decoded =
      foreign::DecodeBytesWithPillow(name, MakeDdsFourCc(FourCc(c.fourCC), w, h, blocks));
  ASSERT_TRUE(decoded) << "Pillow refused the file";
  const Bytes& pillow = *decoded;
  ASSERT_EQ(pillow.size(), ours.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (!(c.channels >> (i % 4) & 1) || pillow[i] == ours[i]) continue;
    if (++mismatches <= 8)
      ADD_FAILURE() << "pixel " << i / 4 % w << "," << i / 4 / w << " channel " << i % 4 << ": ours " << int(ours[i])
                    << ", Pillow " << int(pillow[i]);
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodesInPillow,
    testing::Values(PillowCase{bcn::Format::kBC1, "DXT1", 0xF}, PillowCase{bcn::Format::kBC1a, "DXT1", 0xF},
                    PillowCase{bcn::Format::kBC2, "DXT3", 0xF}, PillowCase{bcn::Format::kBC3, "DXT5", 0xF},
                    PillowCase{bcn::Format::kBC4, "ATI1", 0x1}, PillowCase{bcn::Format::kBC5, "ATI2", 0x3}),
    [](const testing::TestParamInfo<PillowCase>& info) { return std::string(bcn::FormatName(info.param.format)); });

}  // namespace
