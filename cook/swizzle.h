// Channel swizzles of 8-bit RGBA levels and float images: each output channel takes a source channel or a constant,
// so a normal map's x can move into alpha for DXT5 ("1g0r": red 255, green y, blue 0, alpha x).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cook/rgba8.h"

namespace cook {

// Per output channel R, G, B, A: 0 to 3 read source channel R, G, B or A; kZero and kOne write 0 and 255.
struct Swizzle {
  static constexpr std::uint8_t kZero = 4, kOne = 5;
  std::array<std::uint8_t, 4> source = {0, 1, 2, 3};

  bool IsIdentity() const { return source == std::array<std::uint8_t, 4>{0, 1, 2, 3}; }
  bool operator==(const Swizzle&) const = default;
};

// Four characters from r, g, b, a, 0, 1 (either case), one per output channel: "1g0r"; nullopt otherwise.
std::optional<Swizzle> ParseSwizzle(std::string_view text);

// Rearranges the image's channels in place. Returns whether some pixel's alpha is below 255
// afterwards, found as the pixels are rewritten (the identity swizzle rewrites nothing and only
// looks).
bool ApplySwizzle(const Swizzle& swizzle, Rgba8Image& image);
// The same for a float image, in place (constants 0 and 1).
void ApplySwizzle(const Swizzle& swizzle, Image& image);

}  // namespace cook
