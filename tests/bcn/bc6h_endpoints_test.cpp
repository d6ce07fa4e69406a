// The encoder's side of BC6H endpoints, mode by mode: quantizing picks the code whose unquantized
// value is nearest (checked against every code), and endpoints stored for any of the 14 modes, at
// the edges of their delta ranges too, come back from the block through the decoder's path
// exactly; one step past a delta's range is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bcn/bc6h_endpoints.h"
#include "bcn/bc6h_format.h"
#include "test_blocks.h"

namespace {

namespace bc6h = bcn::bc6h;

// The largest code of a width. Unsigned uses every bit (6 bits give 63); signed keeps one bit for
// the sign (6 bits give 31), and its lowest code is taken as -highest, so -32 is never expected at
// 6 bits.
int Highest(int bits, bool isSigned) { return isSigned ? (1 << (bits - 1)) - 1 : (1 << bits) - 1; }

TEST(Bc6hQuantize, PicksTheNearestCodeOfEveryWidth) {
  bcn_test::Lcg rng{9};
  for (bool isSigned : {false, true})
    for (int bits : {6, 7, 8, 9, 10, 11, 12, 16}) {
      // Signed ranges are symmetric about zero, so a 16-bit signed code runs from -32767 to 32767.
      const int highest = Highest(bits, isSigned), lowest = isSigned ? -highest : 0;
      // Each target is checked against every code of the width. At 16 bits that is 65536
      // unquantizations per target, hence only 10 rounds there.
      for (int k = 0; k < (bits == 16 ? 10 : 300); ++k) {  // every code is compared: fewer at 16 bits
        float targets[12];
        for (float& t : targets) {
          const float span = isSigned ? 65534.0f : 65535.0f;
          // Targets are spread evenly, in 1000001 steps, over 0..65535 for unsigned or
          // -32767..32767 for signed.
          t = static_cast<float>(rng.Next() % 1000001) / 1000000.0f * span - (isSigned ? 32767.0f : 0.0f);
        }
        // The first round pins zero, the far end and one near-end value, so the range limits are
        // always tried.
        if (k == 0) targets[0] = 0.0f, targets[1] = isSigned ? -32767.0f : 65535.0f, targets[2] = isSigned ? 32767.0f : 1.0f;
        int codes[12];
        bc6h::Quantize(targets, 12, bits, isSigned, codes);
        for (int i = 0; i < 12; ++i) {
          ASSERT_GE(codes[i], lowest);
          ASSERT_LE(codes[i], highest);
          // The brute-force scan below passes on ties, because ASSERT_LE lets an equally near code
          // stand.
          const double chosen = std::fabs(bc6h::Unquantize(codes[i], bits, isSigned) - double(targets[i]));
          for (int x = lowest; x <= highest; ++x)
            ASSERT_LE(chosen, std::fabs(bc6h::Unquantize(x, bits, isSigned) - double(targets[i])))
                << bits << " bits" << (isSigned ? " signed" : "") << ", target " << targets[i] << ": code " << codes[i]
                << " but " << x << " is nearer";
        }
      }
    }
}

// One instance per index into kModes.
class Bc6hStoredEndpoints : public testing::TestWithParam<int> {};

// Random endpoints the mode can hold, a quarter of them with deltas at the ends of their ranges.
TEST_P(Bc6hStoredEndpoints, ComeBackFromTheBlockExactly) {
  const int m = GetParam();
  const bc6h::Mode& mode = bc6h::kModes[m];
  // Seeded by mode index, so each mode's random stream is reproducible and differs from the
  // others.
  bcn_test::Lcg rng{static_cast<std::uint32_t>(100 + m)};
  for (bool isSigned : {false, true}) {
    const int highest = Highest(mode.endpointBits, isSigned), lowest = isSigned ? -highest : 0;
    for (int k = 0; k < 2000; ++k) {
      int q[4][3] = {};
      for (int c = 0; c < 3; ++c) {
        // The base endpoint may be any code of the mode's width.
        q[0][c] = lowest + static_cast<int>(rng.Next() % std::uint32_t(highest - lowest + 1));
        for (int e = 1; e < 2 * mode.regions; ++e) {
          // Untransformed modes store each endpoint whole, so every endpoint is independent of the
          // base.
          if (!mode.transformed) {
            q[e][c] = lowest + static_cast<int>(rng.Next() % std::uint32_t(highest - lowest + 1));
            continue;
          }
          // A deltaBits-wide signed delta spans -limit..limit-1: 5 bits give -16..15.
          const int limit = 1 << (mode.deltaBits[c] - 1);
          // Every fourth round uses only the extreme deltas, limit-1 or -limit.
          const int delta = k % 4 == 0 ? (rng.Next() & 1 ? limit - 1 : -limit)
                                       : static_cast<int>(rng.Next() % std::uint32_t(2 * limit)) - limit;
          // Clamping to the endpoint range can only shrink a delta, so the stored value stays
          // representable.
          q[e][c] = std::min(highest, std::max(lowest, q[0][c] + delta));
        }
      }
      bc6h::Fields fields{};
      fields.mode = m;
      // Two-region modes choose one of 32 partitions; one-region modes use partition 0.
      fields.partition = mode.regions == 2 ? static_cast<int>(rng.Next() % 32) : 0;
      // Indices stay below 2^(indexBits-1), so each still fits where an anchor texel's index is
      // stored with one bit fewer.
      for (std::uint8_t& index : fields.index) index = static_cast<std::uint8_t>(rng.Next() % (1u << (mode.indexBits - 1)));
      ASSERT_TRUE(bc6h::StoreEndpoints(q, fields)) << "mode code " << int(mode.code);
      std::uint8_t block[16];
      bc6h::Pack(fields, block);
      // The packed mode bits must lead the reader back to the same kModes entry.
      ASSERT_EQ(bc6h::ModeOfBlock(block), m);
      const bc6h::Fields read = bc6h::Unpack(block);
      EXPECT_EQ(read.partition, fields.partition);
      EXPECT_EQ(std::memcmp(read.index, fields.index, 16), 0);
      // The sign reaches only the reconstruction, so the same stored fields are read back under
      // both signs.
      const bc6h::Endpoints back = bc6h::Reconstruct(read, isSigned);
      for (int e = 0; e < 2 * mode.regions; ++e)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(back.q[e][c], q[e][c]) << "mode code " << int(mode.code) << (isSigned ? " SF16" : " UF16")
                                           << ", endpoint " << e << " channel " << c;
    }
  }
}

TEST_P(Bc6hStoredEndpoints, RefuseADeltaPastItsRange) {
  const bc6h::Mode& mode = bc6h::kModes[GetParam()];
  if (!mode.transformed) GTEST_SKIP() << "mode code " << int(mode.code) << " stores endpoints whole";
  for (int c = 0; c < 3; ++c)
    for (int e = 1; e < 2 * mode.regions; ++e)
      for (const int sign : {-1, 1}) {
        int q[4][3];
        for (auto& endpoint : q)
          for (int& v : endpoint) v = 1 << (mode.endpointBits - 2);
        const int limit = 1 << (mode.deltaBits[c] - 1);
        // One step past each end: +limit above, -limit-1 below. With 5 delta bits that is +16 or
        // -17.
        q[e][c] = q[0][c] + (sign > 0 ? limit : -limit - 1);
        bc6h::Fields fields{};
        fields.mode = GetParam();
        EXPECT_FALSE(bc6h::StoreEndpoints(q, fields)) << "mode code " << int(mode.code) << ", endpoint " << e
                                                      << " channel " << c << (sign > 0 ? " above" : " below");
      }
}

// One instance per mode, named after its mode code.
INSTANTIATE_TEST_SUITE_P(Modes, Bc6hStoredEndpoints, testing::Range(0, bc6h::kModeCount),
                         [](const testing::TestParamInfo<int>& info) {
                           return "code" + std::to_string(bc6h::kModes[info.param].code);
                         });

}  // namespace
