#include "cook/height_to_normal.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace cook {

namespace {

// The neighbour of `at` one step along an axis of `size` texels: the edge repeats, or wraps.
std::uint32_t Neighbour(std::int64_t at, std::uint32_t size, Addressing addressing) {
  if (at < 0) return addressing == Addressing::kWrap ? size - 1 : 0;
  if (at >= size) return addressing == Addressing::kWrap ? 0 : size - 1;
  return static_cast<std::uint32_t>(at);
}

std::uint8_t NormalByte(double n) { return static_cast<std::uint8_t>(std::lround(127.5 * (n + 1.0))); }

}  // namespace

void HeightToNormal(Rgba8Image& image, float scale, Addressing addressing) {
  const std::uint32_t width = image.width, height = image.height;
  std::vector<double> heights(std::size_t{width} * height);
  for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = image.bytes[4 * i] / 255.0 * scale;
  const auto h = [&](std::uint32_t x, std::uint32_t y) { return heights[std::size_t{y} * width + x]; };
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows run down the picture, so the slope up the picture is the negated slope down the rows.
      const double dx = (h(Neighbour(std::int64_t{x} + 1, width, addressing), y) -
                         h(Neighbour(std::int64_t{x} - 1, width, addressing), y)) / 2;
      const double dDown = (h(x, Neighbour(std::int64_t{y} + 1, height, addressing)) -
                            h(x, Neighbour(std::int64_t{y} - 1, height, addressing))) / 2;
      const double nx = -dx, ny = dDown, length = std::sqrt(nx * nx + ny * ny + 1.0);
      std::uint8_t* pixel = &image.bytes[(std::size_t{y} * width + x) * 4];
      pixel[0] = NormalByte(nx / length), pixel[1] = NormalByte(ny / length), pixel[2] = NormalByte(1.0 / length);
    }
}

}  // namespace cook
