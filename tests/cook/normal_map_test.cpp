/*
 * Tests mip filtering of normal maps and the Renormalise step. A parameterised test builds a chain
 * from a seeded bumpy normal map under each kernel. It checks that every level decodes to vectors
 * within one 8-bit step of unit length. It also checks that alpha matches, float for float, a
 * chain built with normal-map handling and alpha weighting off. Renormalise is checked on single
 * pixels encoded as 0.5 * v + 0.5, and a two-pixel image checks that opposite normals reduce to
 * the flat normal.
 */
#include "cook/normal_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cook/mip_chain.h"
#include "cook/rgba8.h"

namespace {

using cook::FilterKind;
using cook::Image;

// 8-bit normal map of bumpy, noisy normals (z > 0), alpha a ramp the filter must leave alone.
std::vector<std::uint8_t> BumpyNormals(std::uint32_t w, std::uint32_t h) {
  // A fixed seed makes the jitter, and so every expected outcome, the same on each run.
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> jitter(-0.6, 0.6);
  std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // A fixed z of 0.8 keeps z positive after normalising. The jitter of up to 0.6 on x and y
      // makes neighbours point differently, so averaging them gives vectors shorter than one.
      double nx = std::sin(0.4 * x) + jitter(rng), ny = std::cos(0.3 * y) + jitter(rng), nz = 0.8;
      const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= length, ny /= length, nz /= length;
      std::uint8_t* p = &bytes[(std::size_t(y) * w + x) * 4];
      // Maps a component in -1..1 to 0..255, so component 0 gives lround(127.5) = 128.
      p[0] = std::uint8_t(std::lround((nx * 0.5 + 0.5) * 255));
      p[1] = std::uint8_t(std::lround((ny * 0.5 + 0.5) * 255));
      p[2] = std::uint8_t(std::lround((nz * 0.5 + 0.5) * 255));
      // Alpha runs from 0 at x = 0 to 255 at x = w - 1, so w must be at least 2. For w = 37, x =
      // 18 gives 4590 / 36 = 127 after integer division.
      p[3] = std::uint8_t(x * 255 / (w - 1));
    }
  return bytes;
}

// Largest distance from unit length of the 8-bit vectors of a level.
double WorstLengthError(const Image& level) {
  // An Image holds four floats per pixel, so the float count is also the byte count of the packed
  // RGBA8 copy.
  std::vector<std::uint8_t> bytes(level.FloatCount());
  // Linear space keeps the bytes a straight scale of the components, and a stride of width * 4
  // packs the rows.
  cook::ImageToRgba8(level, cook::ColorSpace::kLinear, bytes.data(), level.Width() * 4);
  double worst = 0.0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    // Undoes the 0.5 * v + 0.5 encoding: byte 255 gives 1, byte 0 gives -1, and byte 128 gives
    // about 0.0039.
    const double x = bytes[i] / 127.5 - 1, y = bytes[i + 1] / 127.5 - 1, z = bytes[i + 2] / 127.5 - 1;
    worst = std::max(worst, std::abs(std::sqrt(x * x + y * y + z * z) - 1.0));
  }
  return worst;
}

class NormalMapLevels : public ::testing::TestWithParam<FilterKind> {};

TEST_P(NormalMapLevels, HaveUnitLengthWithinOneStep) {
  const std::vector<std::uint8_t> bytes = BumpyNormals(37, 20);
  const Image level0 = cook::ImageFromRgba8(bytes.data(), 37, 20, 37 * 4, cook::ColorSpace::kLinear);
  cook::MipOptions options;
  options.filter.resample.filter = GetParam();
  options.filter.normalMap = true;
  const auto chain = cook::BuildMipChain({level0}, options);
  // Six levels fits halving the 37-pixel side with rounding down: 37, 18, 9, 4, 2, 1.
  ASSERT_EQ(chain.size(), 6u);
  // 1/127 is about one byte step in the decoded -1..1 range (2/255). The stream index names the
  // failing level.
  for (std::size_t n = 0; n < chain.size(); ++n) EXPECT_LE(WorstLengthError(chain[n][0]), 1.0 / 127) << n;

  // Alpha is filtered as data, not renormalised: level 1 of the ramp keeps its average.
  cook::MipOptions plain = options;
  // This chain differs only in the normal-map and alpha-weighting flags, so its alpha is the
  // baseline the normal-map chain must equal exactly.
  plain.filter.normalMap = false;
  plain.filter.alphaWeighted = false;
  const auto unnormalised = cook::BuildMipChain({level0}, plain);
  bool shortened = false;
  // Starts at level 1 because level 0 is the unfiltered input in both chains.
  for (std::size_t n = 1; n < chain.size(); ++n) {
    // Shows that without renormalising some level drifts past one step, so the unit-length check
    // above is not passing trivially.
    shortened |= WorstLengthError(unnormalised[n][0]) > 1.0 / 127;
    // Starting at 3 and stepping by 4 visits only the alpha float of each pixel.
    for (std::size_t i = 3; i < chain[n][0].FloatCount(); i += 4)
      ASSERT_EQ(chain[n][0].Data()[i], unnormalised[n][0].Data()[i]) << n;
  }
  EXPECT_TRUE(shortened) << "filtering alone should shorten the noisy normals";
}

INSTANTIATE_TEST_SUITE_P(Kernels, NormalMapLevels,
                         ::testing::Values(FilterKind::kBox, FilterKind::kTent, FilterKind::kLanczos3));

// Holds the encoded RGB of one pixel before and after. For example, (0.75, 0.5, 0.75) decodes to
// (0.5, 0, 0.5), of length 0.7071. Scaled to (0.7071, 0, 0.7071), it re-encodes as 0.8535534. The
// zero vector is expected to become the flat normal, and (0, 0.5, 0.5) decodes to (-1, 0, 0),
// which is already unit length and stays put.
struct RenormaliseCase {
  float in[3];
  float out[3];
};

class Renormalise : public ::testing::TestWithParam<RenormaliseCase> {};

TEST_P(Renormalise, ScalesToUnitLength) {
  const RenormaliseCase& c = GetParam();
  Image image(1, 1);
  float* p = image.Data();
  // Alpha is set to 0.25 so the last check can show that Renormalise leaves it untouched.
  p[0] = c.in[0], p[1] = c.in[1], p[2] = c.in[2], p[3] = 0.25f;
  cook::Renormalise(image);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.out[i], 1e-6) << i;
  EXPECT_EQ(p[3], 0.25f);
}

// Encoded as 0.5 * v + 0.5: (0.5, 0.5, 0.75) is (0, 0, 0.5), (0.75, 0.5, 0.75) is (0.5, 0, 0.5).
INSTANTIATE_TEST_SUITE_P(Cases, Renormalise,
                         ::testing::Values(RenormaliseCase{{0.5f, 0.5f, 0.75f}, {0.5f, 0.5f, 1.0f}},
                                           RenormaliseCase{{0.75f, 0.5f, 0.75f}, {0.8535534f, 0.5f, 0.8535534f}},
                                           RenormaliseCase{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 1.0f}},  // zero vector
                                           RenormaliseCase{{0.0f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.5f}}));

// The pixels decode to (1, 0, 0) and (-1, 0, 0). Their average is the zero vector, which must come
// out as the flat normal (0, 0, 1), encoded as (0.5, 0.5, 1.0).
TEST(NormalMap, OppositeNormalsAverageToTheFlatNormal) {
  Image image(2, 1);
  const float left[4] = {1.0f, 0.5f, 0.5f, 1.0f}, right[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  std::copy(left, left + 4, image.Pixel(0, 0));
  std::copy(right, right + 4, image.Pixel(1, 0));
  cook::MipOptions options;
  options.filter.normalMap = true;
  const auto chain = cook::BuildMipChain({image}, options);
  // A 2 x 1 image gives two levels: itself and a single 1 x 1 pixel.
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[1][0].Pixel(0, 0)[0], 0.5f);
  EXPECT_EQ(chain[1][0].Pixel(0, 0)[1], 0.5f);
  EXPECT_EQ(chain[1][0].Pixel(0, 0)[2], 1.0f);
}

}  // namespace
