// The BC7 decoder: the format's published test vectors, and Pillow, an independent decoder, on
// blocks built for every mode and every partition and on random blocks of every mode.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "test_blocks.h"
#include "tests/support/foreign_decoders.h"
#include "tests/support/image_files.h"

namespace {

using Block = std::array<std::uint8_t, 16>;

struct VectorCase {
  const char* note;
  const char* hex;  // byte 0 first
  std::uint8_t rgba[16][4];
};

// The test vectors of the format's tables (bc7_tables.json in the format notes).
// clang-format off
const VectorCase kVectors[] = {
    {"random, mode 0",
     "87dd57786e49842e5c876fba3cee0e94",
     {{203, 58, 73, 255}, {111, 41, 124, 255}, {87, 41, 140, 255}, {111, 41, 124, 255},
      {222, 96, 101, 255}, {217, 87, 94, 255}, {206, 41, 57, 255}, {41, 41, 173, 255},
      {231, 115, 115, 255}, {226, 106, 108, 255}, {203, 106, 179, 255}, {218, 140, 115, 255},
      {198, 49, 66, 255}, {210, 123, 148, 255}, {225, 157, 84, 255}, {225, 157, 84, 255}}},
    {"random, mode 1",
     "26a6c24dc46b4033a6fa25e31e4538b9",
     {{139, 42, 192, 255}, {123, 67, 176, 255}, {81, 58, 238, 255}, {112, 24, 169, 255},
      {42, 191, 98, 255}, {81, 58, 238, 255}, {97, 41, 203, 255}, {91, 47, 215, 255},
      {102, 35, 192, 255}, {91, 47, 215, 255}, {112, 24, 169, 255}, {81, 58, 238, 255},
      {107, 30, 180, 255}, {107, 30, 180, 255}, {76, 64, 249, 255}, {102, 35, 192, 255}}},
    {"random, mode 2",
     "d490fb68c1fad8c1630a74b72b4e35c2",
     {{82, 157, 110, 255}, {128, 71, 149, 255}, {255, 99, 66, 255}, {99, 139, 62, 255},
      {66, 57, 189, 255}, {90, 198, 222, 255}, {104, 141, 187, 255}, {128, 71, 149, 255},
      {255, 99, 66, 255}, {104, 141, 187, 255}, {132, 24, 115, 255}, {255, 99, 66, 255},
      {99, 139, 62, 255}, {255, 99, 66, 255}, {255, 99, 66, 255}, {115, 123, 16, 255}}},
    {"random, mode 3",
     "4888e54300847e88d63dc33ea895daa2",
     {{196, 32, 234, 255}, {207, 98, 177, 255}, {207, 98, 177, 255}, {228, 232, 60, 255},
      {218, 166, 117, 255}, {218, 166, 117, 255}, {196, 32, 234, 255}, {90, 63, 172, 255},
      {207, 98, 177, 255}, {228, 232, 60, 255}, {218, 166, 117, 255}, {90, 63, 172, 255},
      {207, 98, 177, 255}, {196, 32, 234, 255}, {90, 63, 172, 255}, {90, 63, 172, 255}}},
    {"random, mode 4",
     "705905d056d738bce7ad907f370aab5a",
     {{206, 8, 117, 107}, {82, 0, 99, 90}, {165, 5, 61, 101}, {206, 8, 52, 107},
      {123, 3, 52, 96}, {82, 0, 61, 90}, {165, 5, 70, 101}, {82, 0, 108, 90},
      {82, 0, 99, 90}, {206, 8, 108, 107}, {82, 0, 79, 90}, {82, 0, 70, 90},
      {123, 3, 99, 96}, {165, 5, 70, 101}, {165, 5, 61, 101}, {165, 5, 99, 101}}},
    {"random, mode 5",
     "2098766ae20dff86366c4eba2a539b9d",
     {{104, 68, 191, 181}, {163, 52, 193, 171}, {104, 68, 191, 171}, {48, 82, 189, 191},
      {163, 52, 193, 161}, {104, 68, 191, 191}, {219, 38, 195, 181}, {48, 82, 189, 181},
      {219, 38, 195, 161}, {104, 68, 191, 171}, {163, 52, 193, 181}, {48, 82, 189, 171},
      {104, 68, 191, 181}, {219, 38, 195, 161}, {104, 68, 191, 181}, {104, 68, 191, 171}}},
    {"random, mode 6",
     "408797f64a2ed7377b4e3d4f6490388b",
     {{81, 101, 148, 180}, {103, 100, 148, 166}, {179, 96, 151, 117}, {71, 102, 147, 187},
      {166, 96, 150, 125}, {61, 102, 147, 193}, {189, 95, 151, 111}, {71, 102, 147, 187},
      {71, 102, 147, 187}, {93, 100, 148, 172}, {28, 104, 146, 214}, {124, 99, 149, 153},
      {114, 99, 149, 159}, {61, 102, 147, 193}, {146, 97, 150, 138}, {114, 99, 149, 159}}},
    {"random, mode 7",
     "80433db4a5848a544b2bf48418b61d13",
     {{170, 73, 146, 81}, {60, 77, 85, 69}, {170, 73, 146, 81}, {162, 65, 89, 121},
      {60, 77, 85, 69}, {96, 76, 105, 73}, {143, 57, 129, 87}, {105, 40, 211, 16},
      {96, 76, 105, 73}, {60, 77, 85, 69}, {162, 65, 89, 121}, {124, 48, 171, 50},
      {134, 74, 126, 77}, {124, 48, 171, 50}, {162, 65, 89, 121}, {162, 65, 89, 121}}},
    {"hand-built mode 6: endpoints (10,20,30,40)/(100,90,80,70), p-bits 0/1, indices 0..7,0..7",
     "400599a2f54051461132547610325476",
     {{20, 40, 60, 80}, {31, 49, 66, 84}, {45, 60, 74, 89}, {57, 69, 81, 92},
      {68, 77, 87, 96}, {79, 86, 93, 100}, {94, 97, 101, 105}, {105, 106, 107, 109},
      {20, 40, 60, 80}, {31, 49, 66, 84}, {45, 60, 74, 89}, {57, 69, 81, 92},
      {68, 77, 87, 96}, {79, 86, 93, 100}, {94, 97, 101, 105}, {105, 106, 107, 109}}},
    {"reserved (byte 0 == 0)",
     "00000000000000000000000000000000",
     {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
      {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
      {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
      {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
};
// clang-format on

Block FromHex(const char* hex) {
  Block b{};
  // Each byte is parsed from two hex characters, so `hex` must hold at least 32 of them; std::stoi
  // throws if a pair has no hex digit.
  for (int i = 0; i < 16; ++i) b[i] = static_cast<std::uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
  return b;
}

// The fixture adds nothing: each test instance reads its VectorCase through GetParam().
class Bc7TestVector : public testing::TestWithParam<VectorCase> {};

TEST_P(Bc7TestVector, DecodesToThePublishedTexels) {
  const VectorCase& c = GetParam();
  const Block block = FromHex(c.hex);
  std::uint8_t rgba[64];
  // DecodeBlock fills 64 bytes, four RGBA bytes per texel, and the test compares them in the same
  // texel order as the table's rows.
  bcn::DecodeBlock(bcn::Format::kBC7, block.data(), rgba);
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(int(rgba[4 * i + k]), int(c.rgba[i][k])) << "texel " << i << " channel " << k;
}

INSTANTIATE_TEST_SUITE_P(Vectors, Bc7TestVector, testing::ValuesIn(kVectors),
                         [](const testing::TestParamInfo<VectorCase>& info) {
                           // Test names may hold only letters, digits and underscores, so each
                           // other character of the note becomes '_'. The "v<index>_" prefix keeps
                           // names unique even when two notes share their first characters.
                           std::string name = "v" + std::to_string(info.index) + "_";
                           // The loop stops once the name reaches 24 characters. The hand-built
                           // note, for example, keeps only its first 21 characters after "v8_".
                           for (const char* p = info.param.note; *p && name.size() < 24; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Sets `bits` bits of the block at bit position `at` to value.
void SetBits(Block& b, int at, int bits, int value) {
  // Bits are counted from bit 0 of byte 0 upward: position `at` is bit at & 7 of byte at >> 3. For
  // example, at = 10 is bit 2 of byte 1.
  for (int k = 0; k < bits; ++k, ++at) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (at & 7));
    // `value >> k & 1` parses as (value >> k) & 1, so bit k of value sets or clears the target
    // bit. Bits of value above `bits` are ignored.
    b[at >> 3] = static_cast<std::uint8_t>(value >> k & 1 ? b[at >> 3] | bit : b[at >> 3] & ~bit);
  }
}

// A random block of `mode` with the given partition (every 128-bit pattern with a mode is a block).
Block RandomBlock(int mode, int partition, bcn_test::Lcg& rng) {
  // Width of the partition field in each mode: 16 partitions need 4 bits and 64 need 6. Modes 4 to
  // 6 have a single subset and no partition field, so SetBits writes nothing for them.
  constexpr int kPartitionBits[8] = {4, 6, 6, 6, 0, 0, 0, 6};
  Block b;
  for (std::uint8_t& byte : b) byte = rng.Byte();
  // The mode is written in unary: mode m is m zero bits followed by a one. For mode 3, the value 8
  // over 4 bits clears bits 0 to 2 and sets bit 3, so the lowest set bit of byte 0 names the mode.
  SetBits(b, 0, mode + 1, 1 << mode);
  // The partition index starts right after the mode bits, overwriting the random bits there.
  SetBits(b, mode + 1, kPartitionBits[mode], partition);
  return b;
}

// A DX10 DDS of BC7_UNORM (DXGI 98) blocks: the FourCC header followed by the DX10 header.
Bytes MakeBc7Dds(std::uint32_t width, std::uint32_t height, const Bytes& blocks) {
  const std::uint32_t dx10[5] = {98, 3, 0, 1, 0};  // format, 2D texture, flags, array size, alpha mode
  Bytes withHeader;
  withHeader.reserve(sizeof dx10 +
                     blocks.size());  // room first: GCC 12 takes the insert's reallocation for an overflow
  // The uint32 words are copied in host byte order, which matches the DDS fields' little-endian
  // order on a little-endian host.
  withHeader.resize(sizeof dx10);
  std::memcpy(withHeader.data(), dx10, sizeof dx10);
  withHeader.insert(withHeader.end(), blocks.begin(), blocks.end());
  Bytes file = MakeDdsFourCc(0x30315844, width, height, withHeader);  // "DX10"
  const std::uint32_t linearSize = static_cast<std::uint32_t>(blocks.size());
  // In the DDS header layout, offset 20 follows the 4-byte magic and the size, flags, height and
  // width words; it holds the pitch-or-linear-size field. It is set here to the block data alone,
  // without the 20-byte DX10 header.
  std::memcpy(file.data() + 20, &linearSize, 4);
  return file;
}

// Every partition of every mode (16 of mode 0, 64 of modes 1, 2, 3, 7) with random contents, 16
// random blocks of each one-subset mode, and 64 more random blocks of every mode.
std::vector<Block> BlocksOfEveryModeAndPartition() {
  // These counts equal 1 << kPartitionBits[mode]. A count of 1 marks a one-subset mode.
  constexpr int kPartitions[8] = {16, 64, 64, 64, 1, 1, 1, 64};
  // A fixed seed makes the blocks the same on every run, so a block number reported by a failure
  // always points at the same block.
  bcn_test::Lcg rng{4242};
  std::vector<Block> blocks;
  for (int mode = 0; mode < 8; ++mode) {
    // Per mode this gives 16 + 64 = 80 blocks for mode 0, 64 + 64 = 128 for modes 1, 2, 3 and 7,
    // and 16 + 64 = 80 for modes 4 to 6. That is 832 blocks in all.
    for (int p = 0; p < kPartitions[mode]; ++p)
      for (int copy = 0; copy < (kPartitions[mode] == 1 ? 16 : 1); ++copy) blocks.push_back(RandomBlock(mode, p, rng));
    // For one-subset modes the modulo is always 0, but rng.Next() is still drawn.
    for (int k = 0; k < 64; ++k) blocks.push_back(RandomBlock(mode, int(rng.Next() % kPartitions[mode]), rng));
  }
  return blocks;
}

TEST(Bc7DecodesInPillow, SameTexelsOnEveryModeAndPartition) {
  if (!foreign::HavePillow())
    GTEST_SKIP() << "python3 with PIL (Debian python3-pil) not found; independent decode skipped";
  std::vector<Block> blocks = BlocksOfEveryModeAndPartition();
  const std::uint32_t blocksX = 16;
  // With 832 blocks, the image is 16 by 52 blocks, that is 64 by 208 texels.
  ASSERT_EQ(blocks.size() % blocksX, 0u);
  const std::uint32_t w = blocksX * 4, h = static_cast<std::uint32_t>(blocks.size() / blocksX) * 4;
  Bytes data;
  // Blocks are concatenated in list order, filling the image row by row, 16 blocks per row.
  for (const Block& b : blocks) data.insert(data.end(), b.begin(), b.end());
  std::vector<std::uint8_t> ours(std::size_t(w) * h * 4);
  // An empty returned string means the decode succeeded. The row stride is w * 4 bytes.
  ASSERT_EQ(bcn::DecodeImage(data.data(), data.size(), bcn::Format::kBC7, w, h, ours.data(), w * 4), "");
  const std::optional<Bytes> decoded = foreign::DecodeBytesWithPillow("plenvora_bc7_modes.dds", MakeBc7Dds(w, h, data));
  ASSERT_TRUE(decoded) << "Pillow refused the file";
  // Equal sizes keep the byte-by-byte comparison below inside both buffers.
  ASSERT_EQ(decoded->size(), ours.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if ((*decoded)[i] == ours[i]) continue;
    // This maps a byte back to its texel and block. For example, i = 4 * (64 * 5 + 9) gives x = 9
    // and y = 5, so block 1 * 16 + 2 = 18 and texel 1 + 4 * 1 = 5.
    const std::size_t x = i / 4 % w, y = i / 4 / w, block = (y / 4) * blocksX + x / 4;
    // Every mismatch is counted, but only the first eight are printed. The mode is the count of
    // trailing zero bits of byte 0; OR-ing in 0x100 makes a zero byte 0 report 8 instead of
    // leaving __builtin_ctz with a zero argument.
    if (++mismatches <= 8)
      ADD_FAILURE() << "block " << block << " (mode " << __builtin_ctz(blocks[block][0] | 0x100) << ") texel "
                    << (x % 4 + 4 * (y % 4)) << " channel " << i % 4 << ": ours " << int(ours[i]) << ", Pillow "
                    << int((*decoded)[i]);
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
