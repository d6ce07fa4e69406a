// Blocks for the bcn tests: a deterministic stream mixing random pixels with the shapes encoders
// get wrong (flat, two colours, gradients, alpha edges, all transparent, few colours, 0/255 only).
#pragma once

#include <array>
#include <cstdint>

namespace bcn_test {

using Block = std::array<std::uint8_t, 64>;  // 16 RGBA pixels, row by row

// Deterministic pseudo-random numbers (the same sequence everywhere).
struct Lcg {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Next()); }
};

enum class Shape {
  kRandom,
  kFlat,
  kTwoColors,
  kGradient,
  kAlphaEdge,
  kAllTransparent,
  kFewColors,
  kNoisyColor,
  kBinaryAlpha,
  kExtremes
};
inline constexpr int kShapeCount = 10;
const char* ShapeName(Shape shape);

Block MakeBlock(Shape shape, Lcg& rng);
// Block number i of the mixed stream: shape i mod kShapeCount, pixels from rng.
Block MixedBlock(std::uint32_t i, Lcg& rng);

// Block number i of a photograph-like picture: smooth shading, edges and fine texture, opaque;
// withAlpha gives it a soft vignette of alpha from 255 down to 0.
Block PhotoBlock(std::uint32_t i, bool withAlpha);
// The stream of the BC7 tests: photograph-like blocks (opaque and translucent) between the blocks
// of the mixed stream.
Block Bc7StreamBlock(std::uint32_t i, Lcg& rng);

}  // namespace bcn_test
