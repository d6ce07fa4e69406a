/*
 * Computes the SSIM of two A8R8G8B8 images of the same size on luma. Ssim filters each row's luma
 * across with the 1-D Gaussian weights into Moments and keeps the last kSsimWindow filtered rows
 * in a ring. Once enough rows have been read, it filters each column of the ring down. Each
 * window's weighted sums thus come from two 1-D passes instead of 121 products per window.
 */
#include "tools/ssim.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

namespace {

constexpr double kC1 = (0.01 * 255) * (0.01 * 255), kC2 = (0.03 * 255) * (0.03 * 255);

// Bytes 2, 1 and 0 are red, green and blue.
double Luma(const std::uint8_t* bgra) { return 0.299 * bgra[2] + 0.587 * bgra[1] + 0.114 * bgra[0]; }

std::array<double, kSsimWindow> GaussianWindow() {
  std::array<double, kSsimWindow> weights{};
  double sum = 0;
  for (int i = 0; i < kSsimWindow; ++i) {
    // Integer division makes d run from -5 to 5, which centres the weights on the middle tap.
    const double d = i - kSsimWindow / 2;
    sum += weights[static_cast<std::size_t>(i)] = std::exp(-d * d / (2 * 1.5 * 1.5));
  }
  for (double& w : weights) w /= sum;
  return weights;
}

// The weighted sums a window needs: of x, y, x^2, y^2 and xy.
struct Moments {
  double x = 0, y = 0, xx = 0, yy = 0, xy = 0;

  void Add(double weight, double a, double b) {
    x += weight * a, y += weight * b, xx += weight * a * a, yy += weight * b * b, xy += weight * a * b;
  }
  void Add(double weight, const Moments& m) {
    x += weight * m.x, y += weight * m.y, xx += weight * m.xx, yy += weight * m.yy, xy += weight * m.xy;
  }
  // With weights summing to 1, x and y are the means and xx - x*x is the variance; this is why
  // both callers normalise their weights.
  double Ssim() const {
    const double varianceX = xx - x * x, varianceY = yy - y * y, covariance = xy - x * y;
    return ((2 * x * y + kC1) * (2 * covariance + kC2)) / ((x * x + y * y + kC1) * (varianceX + varianceY + kC2));
  }
};

// Uses each image's own pitch, so a and b may differ in row stride.
const std::uint8_t* Row(const imageio::PngPixels& image, std::uint32_t y) {
  return image.bytes + std::size_t{y} * image.pitch;
}

double WholeImageSsim(const imageio::PngPixels& a, const imageio::PngPixels& b) {
  Moments m;
  const double weight = 1.0 / (double(a.width) * a.height);
  for (std::uint32_t y = 0; y < a.height; ++y)
    for (std::uint32_t x = 0; x < a.width; ++x) m.Add(weight, Luma(Row(a, y) + 4 * x), Luma(Row(b, y) + 4 * x));
  return m.Ssim();
}

}  // namespace

double Ssim(const imageio::PngPixels& a, const imageio::PngPixels& b) {
  // Both images must share width and height; only a's are read.
  if (a.width < kSsimWindow || a.height < kSsimWindow) return WholeImageSsim(a, b);
  const std::array<double, kSsimWindow> weights = GaussianWindow();
  const std::uint32_t columns = a.width - kSsimWindow + 1;
  // Rows filtered across, the last kSsimWindow of them in a ring; then filtered down.
  std::vector<std::vector<Moments>> ring(kSsimWindow, std::vector<Moments>(columns));
  std::vector<double> lumaA(a.width), lumaB(a.width);
  double sum = 0;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    for (std::uint32_t x = 0; x < a.width; ++x) lumaA[x] = Luma(Row(a, y) + 4 * x), lumaB[x] = Luma(Row(b, y) + 4 * x);
    std::vector<Moments>& across = ring[y % kSsimWindow];
    for (std::uint32_t x = 0; x < columns; ++x) {
      Moments m;
      for (std::uint32_t i = 0; i < kSsimWindow; ++i) m.Add(weights[i], lumaA[x + i], lumaB[x + i]);
      across[x] = m;
    }
    // Rows 0 to 9 only fill the ring. From row 10 on, the ring holds rows top to y, the full
    // height of a window.
    if (y + 1 < kSsimWindow) continue;
    const std::uint32_t top = y + 1 - kSsimWindow;
    for (std::uint32_t x = 0; x < columns; ++x) {
      Moments m;
      for (int i = 0; i < kSsimWindow; ++i) m.Add(weights[static_cast<std::size_t>(i)], ring[(top + i) % kSsimWindow][x]);
      sum += m.Ssim();
    }
  }
  // Divides by the count of windows: a 12 x 12 image has 2 columns and 2 rows of them, so the sum
  // of 4 values is divided by 4.
  return sum / (double(columns) * (a.height - kSsimWindow + 1));
}

}  // namespace tools
