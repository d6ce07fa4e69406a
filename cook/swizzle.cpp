/*
 * Parses a four-letter swizzle into source indices and applies it per pixel to 8-bit and float
 * images. Each output channel indexes a six-entry array holding the pixel's four channels followed
 * by the two constants. Indices 4 and 5 (kZero, kOne) therefore pick 0 and 255 for bytes, or 0 and
 * 1 for floats.
 */
#include "cook/swizzle.h"

#include <algorithm>
#include <cctype>

namespace cook {

namespace {

struct SwizzleLetter {
  char letter;
  std::uint8_t source;
};

constexpr SwizzleLetter kLetters[] = {
    {'r', 0}, {'g', 1}, {'b', 2}, {'a', 3}, {'0', Swizzle::kZero}, {'1', Swizzle::kOne}};

}  // namespace

std::optional<Swizzle> ParseSwizzle(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  Swizzle swizzle;
  for (std::size_t c = 0; c < 4; ++c) {
    // The cast to unsigned char keeps negative chars out of std::tolower, which would be undefined
    // behaviour; this is what makes either case accepted.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[c])));
    const SwizzleLetter* found = nullptr;
    for (const SwizzleLetter& row : kLetters)
      if (row.letter == letter) found = &row;
    if (found == nullptr) return std::nullopt;
    swizzle.source[c] = found->source;
  }
  return swizzle;
}

bool ApplySwizzle(const Swizzle& swizzle, Rgba8Image& image) {
  std::uint8_t lowestAlpha = 255;
  if (swizzle.IsIdentity()) {
    // The identity leaves the bytes as they are, so only the alpha bytes are scanned.
    for (std::size_t i = 3; i < image.bytes.size(); i += 4) lowestAlpha = std::min(lowestAlpha, image.bytes[i]);
    return lowestAlpha < 255;
  }
  for (std::size_t i = 0; i + 3 < image.bytes.size(); i += 4) {
    // The source pixel with the two constants after its channels.
    const std::uint8_t in[6] = {image.bytes[i], image.bytes[i + 1], image.bytes[i + 2], image.bytes[i + 3], 0, 255};
    // All four outputs read from the copy in[], so a channel rewritten earlier in this pixel never
    // feeds a later one. With "abgr", red takes alpha and alpha still takes the original red.
    for (std::size_t c = 0; c < 4; ++c) image.bytes[i + c] = in[swizzle.source[c]];
    lowestAlpha = std::min(lowestAlpha, image.bytes[i + 3]);
  }
  return lowestAlpha < 255;
}

void ApplySwizzle(const Swizzle& swizzle, Image& image) {
  float* p = image.Data();
  for (std::size_t i = 0; i < image.FloatCount(); i += kChannels) {
    const float in[6] = {p[i], p[i + 1], p[i + 2], p[i + 3], 0.0f, 1.0f};
    for (std::size_t c = 0; c < 4; ++c) p[i + c] = in[swizzle.source[c]];
  }
}

}  // namespace cook
