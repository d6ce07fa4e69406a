// SSIM of two images against a plain reference that sums every 11 x 11 window directly with the
// two-dimensional Gaussian weights, and against values known in closed form.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tools/ssim.h"

namespace {

constexpr double kC1 = 6.5025, kC2 = 58.5225;  // (0.01 * 255)^2, (0.03 * 255)^2

struct Picture {
  std::uint32_t width, height;
  std::vector<std::uint8_t> bgra;
  imageio::PngPixels Pixels() const { return {width, height, bgra.data(), width * 4}; }
  double Luma(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = &bgra[(std::size_t{y} * width + x) * 4];
    return 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
  }
};

Picture Noise(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  std::mt19937 random(seed);
  Picture picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint8_t& byte : picture.bgra) byte = static_cast<std::uint8_t>(random());
  return picture;
}

// b is a with each byte moved by up to +-40 (clamped) and a gradient added: a known kind of damage.
Picture Damaged(const Picture& a, std::uint32_t seed) {
  std::mt19937 random(seed);
  Picture b = a;
  for (std::size_t i = 0; i < b.bgra.size(); ++i) {
    const int moved = b.bgra[i] + static_cast<int>(random() % 81) - 40 + static_cast<int>(i % (4 * a.width)) / 8;
    b.bgra[i] = static_cast<std::uint8_t>(std::clamp(moved, 0, 255));
  }
  return b;
}

double ReferenceSsim(const Picture& a, const Picture& b) {
  double weights[11][11], total = 0;
  for (int i = 0; i < 11; ++i)
    for (int j = 0; j < 11; ++j) total += weights[i][j] = std::exp(-((i - 5) * (i - 5) + (j - 5) * (j - 5)) / 4.5);
  double sum = 0;
  int windows = 0;
  for (std::uint32_t top = 0; top + 11 <= a.height; ++top)
    for (std::uint32_t left = 0; left + 11 <= a.width; ++left, ++windows) {
      double mx = 0, my = 0, xx = 0, yy = 0, xy = 0;
      for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
          const double w = weights[i][j] / total, x = a.Luma(left + j, top + i), y = b.Luma(left + j, top + i);
          mx += w * x, my += w * y, xx += w * x * x, yy += w * y * y, xy += w * x * y;
        }
      const double vx = xx - mx * mx, vy = yy - my * my, cxy = xy - mx * my;
      sum += ((2 * mx * my + kC1) * (2 * cxy + kC2)) / ((mx * mx + my * my + kC1) * (vx + vy + kC2));
    }
  return sum / windows;
}

TEST(Ssim, MatchesTheWindowByWindowReference) {
  for (const auto& [width, height] : {std::pair{11u, 11u}, std::pair{37u, 23u}, std::pair{12u, 40u}}) {
    const Picture a = Noise(width, height, width * 100 + height), b = Damaged(a, height);
    const double ours = tools::Ssim(a.Pixels(), b.Pixels()), reference = ReferenceSsim(a, b);
    EXPECT_NEAR(ours, reference, 1e-9) << width << " x " << height;
    EXPECT_LT(ours, 0.99) << "the damage must show";
    EXPECT_NEAR(tools::Ssim(a.Pixels(), a.Pixels()), 1.0, 1e-12);
  }
}

// Two flat greys a and b: no variance, so SSIM is (2ab + C1) / (a^2 + b^2 + C1), in any window.
TEST(Ssim, FlatGreysGiveTheClosedForm) {
  for (const std::uint32_t side : {4u, 16u}) {
    Picture a{side, side, std::vector<std::uint8_t>(side * side * 4, 100)};
    Picture b{side, side, std::vector<std::uint8_t>(side * side * 4, 110)};
    EXPECT_NEAR(tools::Ssim(a.Pixels(), b.Pixels()), (2.0 * 100 * 110 + kC1) / (100.0 * 100 + 110.0 * 110 + kC1), 1e-9)
        << side;
  }
}

}  // namespace
