// Height maps into normal maps against the analytic normals of known height fields: a paraboloid,
// whose central differences are its exact slopes, and a tilted plane at clamped and wrapped edges.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "cook/height_to_normal.h"

namespace {

cook::Rgba8Image HeightMap(std::uint32_t width, std::uint32_t height, std::uint8_t (*h)(int x, int y)) {
  cook::Rgba8Image image;
  image.width = width, image.height = height;
  image.bytes.resize(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &image.bytes[(std::size_t{y} * width + x) * 4];
      p[0] = p[1] = p[2] = h(int(x), int(y));
      p[3] = static_cast<std::uint8_t>(x + y);  // alpha is kept
    }
  return image;
}

// The bytes of the unit normal of slopes dh/dx and dh/d(row), y up the picture.
void ExpectNormal(const std::uint8_t* pixel, double dx, double dRow, const char* where) {
  const double length = std::sqrt(dx * dx + dRow * dRow + 1);
  const double expected[3] = {-dx / length, dRow / length, 1 / length};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], 127.5 * (expected[c] + 1), 0.5 + 1e-9) << where << " channel " << c;
}

TEST(HeightToNormal, ParaboloidGivesItsAnalyticNormals) {
  // h = (x - 8)^2 + (y - 8)^2 bytes: slopes 2 (x - 8) / 255 * scale, exact for central differences.
  cook::Rgba8Image image = HeightMap(17, 17, [](int x, int y) { return static_cast<std::uint8_t>((x - 8) * (x - 8) + (y - 8) * (y - 8)); });
  constexpr float kScale = 20;
  cook::HeightToNormal(image, kScale, cook::Addressing::kClamp);
  for (int y = 1; y < 16; ++y)
    for (int x = 1; x < 16; ++x) {
      const std::uint8_t* p = &image.bytes[(std::size_t(y) * 17 + x) * 4];
      const std::string where = std::to_string(x) + "," + std::to_string(y);
      ExpectNormal(p, 2.0 * (x - 8) / 255 * kScale, 2.0 * (y - 8) / 255 * kScale, where.c_str());
      EXPECT_EQ(p[3], x + y) << where;
    }
  // The bowl's centre faces straight out; its left rim leans right (+x), its top rim down (-y).
  const auto at = [&](int x, int y) { return &image.bytes[(std::size_t(y) * 17 + x) * 4]; };
  EXPECT_EQ(at(8, 8)[0], 128);
  EXPECT_EQ(at(8, 8)[2], 255);
  EXPECT_GT(at(2, 8)[0], 128);
  EXPECT_LT(at(8, 2)[1], 128);
}

TEST(HeightToNormal, EdgesRepeatOrWrap) {
  // A plane rising 10 a column: slope 10 inside; at a clamped edge half of it (the edge repeats);
  // wrapped, the far column's drop.
  const auto plane = [](int x, int) { return static_cast<std::uint8_t>(10 * x); };
  for (const cook::Addressing addressing : {cook::Addressing::kClamp, cook::Addressing::kWrap}) {
    cook::Rgba8Image image = HeightMap(8, 4, plane);
    cook::HeightToNormal(image, 1.0f, addressing);
    const bool wrap = addressing == cook::Addressing::kWrap;
    for (int y = 0; y < 4; ++y) {
      ExpectNormal(&image.bytes[(std::size_t(y) * 8 + 3) * 4], 10.0 / 255, 0, "inside");
      ExpectNormal(&image.bytes[(std::size_t(y) * 8 + 0) * 4], (wrap ? 10.0 - 70.0 : 10.0) / 2 / 255, 0, "left edge");
      ExpectNormal(&image.bytes[(std::size_t(y) * 8 + 7) * 4], (wrap ? 0.0 - 60.0 : 10.0) / 2 / 255, 0, "right edge");
    }
  }
}

}  // namespace
