/*
 * Builds deterministic 4x4 RGBA test blocks. MakeBlock draws two random pixels a and z from the
 * caller's Lcg and hands them to the fill function of the chosen shape in kShapes, which may draw
 * more numbers itself. Every draw comes from the one Lcg, so the blocks depend on the seed and on
 * the order of calls; even fills that ignore a and z still advance the generator by eight Next()
 * calls. MixedBlock cycles the shapes by i, PhotoBlock is a pure function of i that uses no
 * generator, and Bc7StreamBlock interleaves the two.
 */
#include "test_blocks.h"

namespace bcn_test {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// The elements of a braced list are evaluated left to right, so R, G, B and A always take the
// draws in that order.
Pixel RandomPixel(Lcg& rng) { return {rng.Byte(), rng.Byte(), rng.Byte(), rng.Byte()}; }

void Put(Block& b, int i, const Pixel& p) {
  for (int c = 0; c < 4; ++c) b[4 * i + c] = p[c];
}

// Linear blend with truncating division; for example a = 0, b = 255, t = 3 and steps = 6 give 765
// / 6 = 127.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, int t, int steps) {
  return static_cast<std::uint8_t>((a * (steps - t) + b * t) / steps);
}

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

using Fill = void (*)(Block& b, const Pixel& a, const Pixel& z, Lcg& rng);

void FillRandom(Block& b, const Pixel&, const Pixel&, Lcg& rng) {
  for (int i = 0; i < 16; ++i) Put(b, i, RandomPixel(rng));
}
void FillFlat(Block& b, const Pixel& a, const Pixel&, Lcg&) {
  for (int i = 0; i < 16; ++i) Put(b, i, {a[0], a[1], a[2], 255});
}
void FillTwoColors(Block& b, const Pixel& a, const Pixel& z, Lcg& rng) {
  for (int i = 0; i < 16; ++i) Put(b, i, rng.Next() & 1 ? a : z);
}
// From a to z along x, y or the diagonal, alpha included.
void FillGradient(Block& b, const Pixel& a, const Pixel& z, Lcg& rng) {
  // The draws give (dx, dy) as (1,0), (1,1), (0,1) or (0,2). With (1,1) or (0,2), t reaches 6 and
  // the far corner or row is exactly z; with (1,0) or (0,1), t stops at 3, halfway.
  const int dx = rng.Next() & 1, dy = 1 - dx + (rng.Next() & 1);
  for (int i = 0; i < 16; ++i) {
    const int t = dx * (i & 3) + dy * (i >> 2);
    Put(b, i, {Mix(a[0], z[0], t, 6), Mix(a[1], z[1], t, 6), Mix(a[2], z[2], t, 6), Mix(a[3], z[3], t, 6)});
  }
}
// Transparent columns on the left, opaque on the right.
void FillAlphaEdge(Block& b, const Pixel&, const Pixel&, Lcg& rng) {
  // edge is 1..3, and i & 3 is the column, so at least one column is transparent and at least one
  // is opaque.
  const int edge = 1 + static_cast<int>(rng.Next() % 3);
  for (int i = 0; i < 16; ++i) {
    Pixel p = RandomPixel(rng);
    p[3] = (i & 3) < edge ? 0 : 255;
    Put(b, i, p);
  }
}
void FillAllTransparent(Block& b, const Pixel&, const Pixel&, Lcg& rng) {
  for (int i = 0; i < 16; ++i) {
    Pixel p = RandomPixel(rng);
    // Clearing the top bit keeps alpha at 0..127.
    p[3] = static_cast<std::uint8_t>(p[3] & 0x7F);
    Put(b, i, p);
  }
}
void FillFewColors(Block& b, const Pixel& a, const Pixel& z, Lcg& rng) {
  const Pixel colors[4] = {a, z, RandomPixel(rng), RandomPixel(rng)};
  for (int i = 0; i < 16; ++i) Put(b, i, colors[rng.Next() % 4]);
}
// One colour with +-4 of noise in every channel.
void FillNoisyColor(Block& b, const Pixel& a, const Pixel&, Lcg& rng) {
  for (int i = 0; i < 16; ++i) {
    Pixel p;
    // % 9 - 4 gives noise of -4..+4, and Clamp keeps values at 0 and 255 in range.
    for (int c = 0; c < 4; ++c) p[c] = Clamp(a[c] + static_cast<int>(rng.Next() % 9) - 4);
    Put(b, i, p);
  }
}
void FillBinaryAlpha(Block& b, const Pixel&, const Pixel&, Lcg& rng) {
  for (int i = 0; i < 16; ++i) {
    Pixel p = RandomPixel(rng);
    p[3] = rng.Next() & 1 ? 255 : 0;
    Put(b, i, p);
  }
}
// Channels at 0, 128 and 255 only.
void FillExtremes(Block& b, const Pixel&, const Pixel&, Lcg& rng) {
  for (int i = 0; i < 16; ++i) {
    Pixel p;
    // Half the draws give 255. The second draw happens only otherwise, giving 128 one time in
    // three and 0 the rest.
    for (int c = 0; c < 4; ++c) p[c] = rng.Next() & 1 ? 255 : rng.Next() % 3 == 0 ? 128 : 0;
    Put(b, i, p);
  }
}

struct ShapeRow {
  const char* name;
  Fill fill;
};
// Rows must follow the order of the Shape enum, because ShapeName and MakeBlock index by its
// value. The static_assert checks only the count.
constexpr ShapeRow kShapes[] = {
    {"random", &FillRandom},
    {"flat", &FillFlat},
    {"two_colors", &FillTwoColors},
    {"gradient", &FillGradient},
    {"alpha_edge", &FillAlphaEdge},
    {"all_transparent", &FillAllTransparent},
    {"few_colors", &FillFewColors},
    {"noisy_color", &FillNoisyColor},
    {"binary_alpha", &FillBinaryAlpha},
    {"extremes", &FillExtremes},
};
static_assert(sizeof(kShapes) / sizeof(kShapes[0]) == kShapeCount, "one row per Shape");

}  // namespace

const char* ShapeName(Shape shape) { return kShapes[static_cast<int>(shape)].name; }

Block MakeBlock(Shape shape, Lcg& rng) {
  Block b{};
  const Pixel a = RandomPixel(rng), z = RandomPixel(rng);
  kShapes[static_cast<int>(shape)].fill(b, a, z, rng);
  return b;
}

Block MixedBlock(std::uint32_t i, Lcg& rng) { return MakeBlock(static_cast<Shape>(i % kShapeCount), rng); }

namespace {

// A smooth wave of period 512 between 0 and 255 in whole numbers (the same on every machine).
int Wave(int t) {
  // The double modulo maps negative t into 0..511. tri rises 0..255 and falls back, forming a
  // triangle. Examples: tri 255 gives 255 + 0 = 255, and tri 128 gives 64 + 31 = 95.
  const int s = ((t % 512) + 512) % 512, tri = s < 256 ? s : 511 - s;
  return tri * tri / 255 + (255 - tri) * tri / 255 / 2;
}

}  // namespace

Block PhotoBlock(std::uint32_t i, bool withAlpha) {
  // The picture is 1024 x 1024; block i sits at a scattered place in it.
  const int x0 = static_cast<int>(i * 37u % 256u) * 4, y0 = static_cast<int>(i * 101u % 256u) * 4;
  Block b{};
  for (int k = 0; k < 16; ++k) {
    const int x = x0 + k % 4, y = y0 + k / 4;
    const bool bright = (x * 3 + y * 2) % 97 < 40;  // edges in a diagonal band pattern
    // The product stays within int range for coordinates up to 1023; the result is a texture
    // offset of -6..+6.
    const int texture = static_cast<int>((static_cast<std::uint32_t>(x * 7919 + y * 104729) >> 3) % 13) - 6;
    for (int c = 0; c < 3; ++c) {
      const int shade = 40 + Wave(x + y / 2 + 170 * c) / 2 + Wave(2 * y - x / 3 + 90 * c) / 4;
      b[4 * k + c] = Clamp(shade + (bright ? 45 : 0) + texture);
    }
    const int dx = x - 512, dy = y - 512;  // alpha falls from the centre outwards
    // Near the centre, 357 clamps to 255. At corner (0, 0) the squared distance is 524288, giving
    // 357 - 664 = -307, which clamps to 0.
    b[4 * k + 3] = withAlpha ? Clamp(357 - (dx * dx + dy * dy) * 332 / (512 * 512)) : 255;
  }
  return b;
}

Block Bc7StreamBlock(std::uint32_t i, Lcg& rng) {
  // i % 4 of 0 gives an opaque photo block and 1 a translucent one; 2 and 3 take the mixed stream,
  // whose shape is still chosen by i % 10.
  if (i % 4 < 2) return PhotoBlock(i, i % 4 == 1);
  return MixedBlock(i, rng);
}

}  // namespace bcn_test
