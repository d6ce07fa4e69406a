// The icon repeats the logo's motif: a dark blue tile, an orange ring and a white "P".
#include "app/demo_icons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/window/resources.h"

namespace app {

namespace {

using platformwindow::IconImage;

constexpr std::uint32_t kTile = 0xFF1C3070u;
constexpr std::uint32_t kRing = 0xFFF58C1Eu;
constexpr std::uint32_t kLetter = 0xFFFAFAFAu;

// The 16 colours of the classic 4-bit icon palette.
constexpr std::uint32_t kSixteenColours[] = {
    0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u, 0xFF000080u, 0xFF800080u, 0xFF008080u, 0xFFC0C0C0u,
    0xFF808080u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu,
};

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

std::uint32_t NearestOfSixteen(std::uint32_t argb) {
  const auto distance = [argb](std::uint32_t candidate) {
    int sum = 0;
    for (int shift : {0, 8, 16}) {
      const int difference = Channel(argb, shift) - Channel(candidate, shift);
      sum += difference * difference;
    }
    return sum;
  };
  return *std::min_element(std::begin(kSixteenColours), std::end(kSixteenColours),
                           [&](std::uint32_t a, std::uint32_t b) { return distance(a) < distance(b); });
}

// Vertical shading of the tile: a few dozen tones, so the 256-colour images use their depth.
std::uint32_t ShadedTile(double v) {
  const int lift = static_cast<int>(40.0 * (1.0 - v));
  const auto red = static_cast<std::uint32_t>(Channel(kTile, 16) + lift / 2);
  const auto green = static_cast<std::uint32_t>(Channel(kTile, 8) + lift / 2);
  const auto blue = static_cast<std::uint32_t>(Channel(kTile, 0) + lift);
  return 0xFF000000u | red << 16 | green << 8 | blue;
}

// The colour at (u, v) in the unit square, top-left origin.
std::uint32_t IconColour(double u, double v) {
  const double radius = std::hypot(u - 0.5, v - 0.5);
  const bool stem = u >= 0.38 && u < 0.48 && v >= 0.28 && v < 0.74;
  const double bowl = std::hypot((u - 0.5) / 0.12, (v - 0.4) / 0.12);
  if (stem || (bowl < 1.0 && bowl >= 0.45)) return kLetter;
  if (radius >= 0.36 && radius < 0.46) return kRing;
  return ShadedTile(v);
}

IconImage DrawIcon(std::uint32_t size, std::uint32_t colourCount) {
  IconImage image;
  image.width = image.height = size;
  image.colorCount = colourCount;
  image.argb.reserve(std::size_t{size} * size);
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      const std::uint32_t colour = IconColour((x + 0.5) / size, (y + 0.5) / size);
      image.argb.push_back(colourCount == 16 ? NearestOfSixteen(colour) : colour);
    }
  }
  return image;
}

}  // namespace

void RegisterDemoIconGroup(HMODULE module) {
  std::vector<IconImage> images;
  images.push_back(DrawIcon(32, 16));
  images.push_back(DrawIcon(32, 256));
  images.push_back(DrawIcon(48, 256));
  platformwindow::RegisterIconGroup(module, kDemoIconGroup, std::move(images));
}

}  // namespace app
