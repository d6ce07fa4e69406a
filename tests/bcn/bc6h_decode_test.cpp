// The BC6H decoder against data made outside it (bc6h_reference_data.h, generated from the format
// tables): the test vectors, which equal Mesa's BPTC float decoder, hand-built blocks of every mode
// with distinctive fields and the unquantizing edges, and the reserved mode codes. The codec's own
// bit layouts are checked against the tables' per-bit lists by building blocks from those lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bc6h_reference_data.h"
#include "bcn/bc6h.h"
#include "bcn/bc6h_format.h"
#include "test_blocks.h"

namespace bc6h_reference {
// Failure messages name the block or the mode instead of dumping their bytes.
void PrintTo(const DecodedBlock& b, std::ostream* os) { *os << b.name; }
void PrintTo(const ModeLayout& m, std::ostream* os) { *os << "mode code " << m.code; }
}  // namespace bc6h_reference

namespace {

using bc6h_reference::DecodedBlock;

std::string HalfList(const std::uint16_t* h) {
  std::ostringstream s;
  s << std::hex;
  for (int i = 0; i < 16; ++i) s << (i ? " | " : "") << h[3 * i] << "," << h[3 * i + 1] << "," << h[3 * i + 2];
  return s.str();
}

class DecodesAsListed : public testing::TestWithParam<DecodedBlock> {};

TEST_P(DecodesAsListed, BothSigns) {
  const DecodedBlock& b = GetParam();
  for (bcn::Bc6hSign sign : {bcn::Bc6hSign::kUnsigned, bcn::Bc6hSign::kSigned}) {
    const std::uint16_t* expected = sign == bcn::Bc6hSign::kUnsigned ? b.uf16 : b.sf16;
    std::uint16_t halves[48];
    bcn::DecodeBc6hBlock(sign, b.block, halves);
    EXPECT_EQ(std::memcmp(halves, expected, sizeof halves), 0)
        << b.name << (sign == bcn::Bc6hSign::kUnsigned ? " UF16" : " SF16") << "\n  decoded  " << HalfList(halves)
        << "\n  expected " << HalfList(expected);
  }
}

INSTANTIATE_TEST_SUITE_P(TestVectors, DecodesAsListed, testing::ValuesIn(bc6h_reference::kTestVectors),
                         [](const testing::TestParamInfo<DecodedBlock>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(HandBuilt, DecodesAsListed, testing::ValuesIn(bc6h_reference::kHandBuilt),
                         [](const testing::TestParamInfo<DecodedBlock>& info) { return std::string(info.param.name); });

TEST(Bc6hReservedModes, DecodeToZero) {
  bcn_test::Lcg rng{99};
  for (std::uint8_t code : {19, 23, 27, 31}) {
    for (int k = 0; k < 20; ++k) {
      std::uint8_t block[16];
      for (std::uint8_t& b : block) b = rng.Byte();
      block[0] = static_cast<std::uint8_t>((block[0] & 0xE0) | code);
      for (bcn::Bc6hSign sign : {bcn::Bc6hSign::kUnsigned, bcn::Bc6hSign::kSigned}) {
        std::uint16_t halves[48];
        std::memset(halves, 0xAB, sizeof halves);
        bcn::DecodeBc6hBlock(sign, block, halves);
        for (std::uint16_t h : halves) ASSERT_EQ(h, 0) << "reserved code " << int(code);
      }
    }
  }
}

// Whatever the bytes: UF16 texels are never negative, Inf or NaN, and SF16 texels never NaN or
// +Inf (-Inf, 0xFC00, is the one non-finite value SF16 can give).
TEST(Bc6hAnyBytes, DecodeToTheValuesTheFormatAllows) {
  bcn_test::Lcg rng{31337};
  for (int k = 0; k < 200000; ++k) {
    std::uint8_t block[16];
    for (std::uint8_t& b : block) b = rng.Byte();
    std::uint16_t halves[48];
    bcn::DecodeBc6hBlock(bcn::Bc6hSign::kUnsigned, block, halves);
    for (std::uint16_t h : halves) ASSERT_LE(h, 0x7BFF) << "UF16 block " << k;
    bcn::DecodeBc6hBlock(bcn::Bc6hSign::kSigned, block, halves);
    for (std::uint16_t h : halves) ASSERT_TRUE((h & 0x7FFF) <= 0x7BFF || h == 0xFC00) << std::hex << h;
  }
}

// The tables' per-bit list of a mode, read into (field number, bit) per block bit; field numbers
// as the codec's Fields: 3e + c for Ee's channel c, 12 mode, 13 partition.
struct ListedBit {
  int field, bit;
};
std::vector<ListedBit> ListedLayout(const bc6h_reference::ModeLayout& layout) {
  std::vector<ListedBit> bits;
  std::istringstream in(layout.bits);
  for (std::string token; in >> token;) {
    const std::size_t dot = token.find('.');
    const std::string name = token.substr(0, dot);
    const int bit = std::stoi(token.substr(dot + 1));
    int field = name == "m" ? 12 : name == "p" ? 13 : 3 * (name[1] - '0') + (name[0] == 'R' ? 0 : name[0] == 'G' ? 1 : 2);
    bits.push_back({field, bit});
  }
  return bits;
}

class LayoutOfMode : public testing::TestWithParam<bc6h_reference::ModeLayout> {};

// Random field values put where the tables say: the codec reads each back, and writes the same bytes.
TEST_P(LayoutOfMode, EveryFieldSitsWhereTheTablesPutIt) {
  const bc6h_reference::ModeLayout& layout = GetParam();
  const std::vector<ListedBit> listed = ListedLayout(layout);
  ASSERT_EQ(static_cast<int>(listed.size()), layout.indexStart);
  int mode = -1;
  for (int m = 0; m < bcn::bc6h::kModeCount; ++m)
    if (bcn::bc6h::kModes[m].code == layout.code) mode = m;
  ASSERT_GE(mode, 0) << "mode code " << layout.code << " missing from the codec's table";
  ASSERT_EQ(bcn::bc6h::IndexStart(bcn::bc6h::kModes[mode]), layout.indexStart);
  bcn_test::Lcg rng{static_cast<std::uint32_t>(layout.code + 1)};
  for (int k = 0; k < 200; ++k) {
    std::uint32_t values[14];
    for (std::uint32_t& v : values) v = rng.Next();
    values[12] = layout.code;
    std::uint8_t block[16] = {};
    bcn::bc6h::Fields expected{};
    expected.mode = mode;
    for (int b = 0; b < layout.indexStart; ++b) {
      const ListedBit& at = listed[b];
      const std::uint32_t bit = values[at.field] >> at.bit & 1u;
      block[b / 8] = static_cast<std::uint8_t>(block[b / 8] | bit << (b % 8));
      if (at.field == 13) {
        expected.partition |= static_cast<int>(bit << at.bit);
      } else if (at.field < 12) {
        expected.endpoint[at.field / 3][at.field % 3] |= bit << at.bit;
      }
    }
    for (int b = layout.indexStart; b < 128; ++b) block[b / 8] = static_cast<std::uint8_t>(block[b / 8] | (rng.Next() & 1u) << (b % 8));
    ASSERT_EQ(bcn::bc6h::ModeOfBlock(block), mode);
    const bcn::bc6h::Fields read = bcn::bc6h::Unpack(block);
    ASSERT_EQ(read.partition, expected.partition) << "mode code " << layout.code;
    ASSERT_EQ(std::memcmp(read.endpoint, expected.endpoint, sizeof read.endpoint), 0) << "mode code " << layout.code;
    std::uint8_t again[16];
    bcn::bc6h::Pack(read, again);
    ASSERT_EQ(std::memcmp(block, again, 16), 0) << "mode code " << layout.code << ": packing the fields read";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, LayoutOfMode, testing::ValuesIn(bc6h_reference::kLayouts),
                         [](const testing::TestParamInfo<bc6h_reference::ModeLayout>& info) {
                           return "code" + std::to_string(info.param.code);
                         });

}  // namespace
