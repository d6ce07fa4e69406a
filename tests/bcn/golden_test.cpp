// The encoder's bytes at every quality level, held by hashes: a change of search order, bounds or
// arithmetic that moves a single bit of any block shows here (speed work must not). The stream
// mixes random blocks with the shapes encoders get wrong (BC7's adds photograph-like blocks);
// both weightings and both alpha rules run.
// A deliberate change of the encoder's output updates the hashes, with the PSNR it gains measured
// in bench/bcn.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "bcn/bcn.h"
#include "test_blocks.h"

namespace {

constexpr std::uint32_t kBlocks = 6000;

// FNV-1a, 64 bits.
struct Hash {
  std::uint64_t value = 0xcbf29ce484222325ull;
  void Add(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) value = (value ^ bytes[i]) * 0x100000001b3ull;
  }
};

std::uint64_t HashOfStream(bcn::Format format, bcn::Quality quality) {
  bcn_test::Lcg rng{2024};
  Hash hash;
  for (std::uint32_t i = 0; i < kBlocks; ++i) {
    const bcn_test::Block block =
        format == bcn::Format::kBC7 ? bcn_test::Bc7StreamBlock(i, rng) : bcn_test::MixedBlock(i, rng);
    bcn::Options options;
    options.quality = quality;
    options.weights = static_cast<bcn::Weights>(i / 20 % 2);
    options.alphaThreshold = i / 40 % 2 ? 128 : 1;
    std::uint8_t out[16];
    bcn::EncodeBlock(format, block.data(), options, out);
    hash.Add(out, bcn::BlockBytes(format));
  }
  return hash.value;
}

struct GoldenCase {
  bcn::Format format;
  bcn::Quality quality;
  std::uint64_t hash;
};

class EncoderBytes : public testing::TestWithParam<GoldenCase> {};

TEST_P(EncoderBytes, MatchTheRecordedHash) {
  const GoldenCase& c = GetParam();
  const std::uint64_t hash = HashOfStream(c.format, c.quality);
  EXPECT_EQ(hash, c.hash) << std::hex << "the stream now hashes to 0x" << hash;
}

std::string CaseName(const testing::TestParamInfo<GoldenCase>& info) {
  constexpr const char* kQualityNames[] = {"fast", "normal", "high"};
  return std::string(bcn::FormatName(info.param.format)) + "_" + kQualityNames[static_cast<int>(info.param.quality)];
}

constexpr bcn::Quality kFast = bcn::Quality::kFast, kNormal = bcn::Quality::kNormal, kHigh = bcn::Quality::kHigh;

INSTANTIATE_TEST_SUITE_P(Streams, EncoderBytes,
                         testing::Values(GoldenCase{bcn::Format::kBC1, kFast, 0xaa9af4603231218ull},
                                         GoldenCase{bcn::Format::kBC1, kNormal, 0xd0934eb35e14f46ull},
                                         GoldenCase{bcn::Format::kBC1, kHigh, 0xbb05a3c040ce5f63ull},
                                         GoldenCase{bcn::Format::kBC1a, kFast, 0xddaf418a1056e48dull},
                                         GoldenCase{bcn::Format::kBC1a, kNormal, 0xcf44106254f258abull},
                                         GoldenCase{bcn::Format::kBC1a, kHigh, 0xab732b9f9e2ca2aull},
                                         GoldenCase{bcn::Format::kBC2, kNormal, 0x8d5f2d543a9ce91bull},
                                         GoldenCase{bcn::Format::kBC3, kFast, 0x34717718d76696e2ull},
                                         GoldenCase{bcn::Format::kBC3, kNormal, 0x50ec6603f0e37151ull},
                                         GoldenCase{bcn::Format::kBC3, kHigh, 0x2b455183241a026dull},
                                         GoldenCase{bcn::Format::kBC4, kNormal, 0xd91f6a9418140ac7ull},
                                         GoldenCase{bcn::Format::kBC5, kNormal, 0xff1caf351efb30f2ull},
                                         GoldenCase{bcn::Format::kBC7, kFast, 0x5c0fe8dfb88a2bb4ull},
                                         GoldenCase{bcn::Format::kBC7, kNormal, 0x616d0e643a5a60adull},
                                         GoldenCase{bcn::Format::kBC7, kHigh, 0x552be48395177dc5ull}),
                         CaseName);

}  // namespace
