// The block decoders: hand-made blocks with the values each format defines (interpolants
// truncated), and Pillow, an independent decoder, reading what our encoder wrote: its pixels must
// equal our decoder's exactly.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "test_blocks.h"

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

// The Debian interpreter carries python3-pil; a PATH python3 may be another installation.
std::string Python() {
  std::FILE* f = std::fopen("/usr/bin/python3", "rb");
  if (f) std::fclose(f);
  return f ? "/usr/bin/python3" : "python3";
}
bool HavePillow() { return std::system((Python() + " -c 'import PIL.Image' >/dev/null 2>&1").c_str()) == 0; }

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}

// A minimal DDS: magic, 124-byte header with a FourCC pixel format, then the blocks.
std::vector<std::uint8_t> DdsFile(const char* fourCC, std::uint32_t width, std::uint32_t height,
                                  const std::vector<std::uint8_t>& blocks) {
  std::vector<std::uint8_t> f;
  PutU32(f, 0x20534444);  // "DDS "
  PutU32(f, 124);
  PutU32(f, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
  PutU32(f, height);
  PutU32(f, width);
  PutU32(f, static_cast<std::uint32_t>(blocks.size()));
  PutU32(f, 0);                               // depth
  PutU32(f, 0);                               // mip count
  for (int i = 0; i < 11; ++i) PutU32(f, 0);  // reserved
  PutU32(f, 32);                              // pixel format size
  PutU32(f, 0x4);                             // FourCC
  f.insert(f.end(), fourCC, fourCC + 4);
  for (int i = 0; i < 5; ++i) PutU32(f, 0);  // bit count and masks
  PutU32(f, 0x1000);                         // texture
  for (int i = 0; i < 4; ++i) PutU32(f, 0);  // caps2-4, reserved
  f.insert(f.end(), blocks.begin(), blocks.end());
  return f;
}

struct PillowCase {
  bcn::Format format;
  const char* fourCC;
  std::uint32_t channels;  // bit c: Pillow's channel c is compared (BC4 reads as grey, BC5 without blue)
};
class DecodesInPillow : public testing::TestWithParam<PillowCase> {};

TEST_P(DecodesInPillow, SamePixelsAsOurDecoder) {
  if (!HavePillow()) GTEST_SKIP() << "python3 with PIL (Debian python3-pil) not found; independent decode skipped";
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

  const std::string name = std::string("plenvora_bcn_") + bcn::FormatName(c.format);
  const std::string dds = testing::TempDir() + name + ".dds", raw = testing::TempDir() + name + ".rgba";
  {
    const std::vector<std::uint8_t> file = DdsFile(c.fourCC, w, h, blocks);
    std::ofstream(dds, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  const std::string script =
      "import sys; from PIL import Image; "
      "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())";
  ASSERT_EQ(std::system((Python() + " -c \"" + script + "\" " + dds + " " + raw).c_str()), 0);
  std::ifstream in(raw, std::ios::binary);
  const std::vector<std::uint8_t> pillow((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(pillow.size(), ours.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (!(c.channels >> (i % 4) & 1) || pillow[i] == ours[i]) continue;
    if (++mismatches <= 8)
      ADD_FAILURE() << "pixel " << i / 4 % w << "," << i / 4 / w << " channel " << i % 4 << ": ours " << int(ours[i])
                    << ", Pillow " << int(pillow[i]);
  }
  EXPECT_EQ(mismatches, 0);
  std::remove(dds.c_str());
  std::remove(raw.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodesInPillow,
    testing::Values(PillowCase{bcn::Format::kBC1, "DXT1", 0xF}, PillowCase{bcn::Format::kBC1a, "DXT1", 0xF},
                    PillowCase{bcn::Format::kBC2, "DXT3", 0xF}, PillowCase{bcn::Format::kBC3, "DXT5", 0xF},
                    PillowCase{bcn::Format::kBC4, "ATI1", 0x1}, PillowCase{bcn::Format::kBC5, "ATI2", 0x3}),
    [](const testing::TestParamInfo<PillowCase>& info) { return std::string(bcn::FormatName(info.param.format)); });

}  // namespace
