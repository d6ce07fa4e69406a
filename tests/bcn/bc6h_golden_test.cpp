// The BC6H encoder's bytes at every quality level and both signs, held by hashes: a change of
// search order, bounds or arithmetic that moves a single bit of any block shows here (speed work
// must not, and neither may the machine: the search's arithmetic has one order everywhere). The
// stream mixes every shape of hdr_test_blocks.h. A deliberate change of the encoder's output
// updates the hashes, with the RMSLE it gains measured in bench/bcn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bcn/bc6h.h"
#include "hdr_test_blocks.h"

namespace {

constexpr std::uint32_t kBlocks = 6000;

// FNV-1a, 64 bits.
std::uint64_t HashOfStream(bcn::Bc6hSign sign, bcn::Quality quality) {
  bcn_test::Lcg rng{2024};
  std::uint64_t hash = 0xcbf29ce484222325ull;
  bcn::Options options;
  options.quality = quality;
  for (std::uint32_t i = 0; i < kBlocks; ++i) {
    const bcn_test::HdrBlock block = bcn_test::MixedHdrBlock(i, rng);
    std::uint8_t out[16];
    bcn::EncodeBc6hBlock(sign, block.data(), options, out);
    for (std::uint8_t byte : out) hash = (hash ^ byte) * 0x100000001b3ull;
  }
  return hash;
}

struct GoldenCase {
  bcn::Bc6hSign sign;
  bcn::Quality quality;
  std::uint64_t hash;
};

class Bc6hEncoderBytes : public testing::TestWithParam<GoldenCase> {};

TEST_P(Bc6hEncoderBytes, MatchTheRecordedHash) {
  const GoldenCase& c = GetParam();
  const std::uint64_t hash = HashOfStream(c.sign, c.quality);
  EXPECT_EQ(hash, c.hash) << std::hex << "the stream now hashes to 0x" << hash;
}

std::string CaseName(const testing::TestParamInfo<GoldenCase>& info) {
  constexpr const char* kQualityNames[] = {"fast", "normal", "high"};
  return std::string(info.param.sign == bcn::Bc6hSign::kUnsigned ? "UF16_" : "SF16_") +
         kQualityNames[static_cast<int>(info.param.quality)];
}

constexpr bcn::Bc6hSign kU = bcn::Bc6hSign::kUnsigned, kS = bcn::Bc6hSign::kSigned;
constexpr bcn::Quality kFast = bcn::Quality::kFast, kNormal = bcn::Quality::kNormal, kHigh = bcn::Quality::kHigh;

INSTANTIATE_TEST_SUITE_P(Streams, Bc6hEncoderBytes,
                         testing::Values(GoldenCase{kU, kFast, 0xb5ac47f21d164d14ull},
                                         GoldenCase{kU, kNormal, 0x6c94f04a5bdf1de9ull},
                                         GoldenCase{kU, kHigh, 0xa8d37eb9e9cf570ull},
                                         GoldenCase{kS, kFast, 0x758558b512eec4eeull},
                                         GoldenCase{kS, kNormal, 0xad992af57963a0c0ull},
                                         GoldenCase{kS, kHigh, 0xf947d3154f64714ull}),
                         CaseName);

}  // namespace
