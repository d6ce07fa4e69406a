// The decoding model the encoders measure against and the decoders produce (see bcn.h): 5/6-bit
// expansion, the colour palettes of both BC1 modes and the BC4 ramps. Internal to bcn/.
#pragma once

#include <cstdint>

namespace bcn {

constexpr int Expand5(int v) { return v << 3 | v >> 2; }
constexpr int Expand6(int v) { return v << 2 | v >> 4; }

// (2a + b) / 3 and (a + b) / 2, truncated (see bcn.h).
constexpr int Third(int a, int b) { return (2 * a + b) / 3; }
constexpr int Half(int a, int b) { return (a + b) / 2; }

struct Rgb {
  int r, g, b;
};

constexpr Rgb Unpack565(std::uint16_t c) { return {Expand5(c >> 11), Expand6((c >> 5) & 63), Expand5(c & 31)}; }
constexpr std::uint16_t Pack565(int r5, int g6, int b5) { return static_cast<std::uint16_t>(r5 << 11 | g6 << 5 | b5); }

// Palette of a colour block in decoder index order. Four colours: e0, e1, 1/3 and 2/3 of the way;
// three colours: e0, e1, the midpoint (index 3, black or transparent, is not part of it).
struct ColorPalette {
  Rgb entry[4];
  int count;
};
constexpr ColorPalette MakeColorPalette(std::uint16_t c0, std::uint16_t c1, bool fourColor) {
  const Rgb a = Unpack565(c0), b = Unpack565(c1);
  if (fourColor)
    return {{a,
             b,
             {Third(a.r, b.r), Third(a.g, b.g), Third(a.b, b.b)},
             {Third(b.r, a.r), Third(b.g, a.g), Third(b.b, a.b)}},
            4};
  return {{a, b, {Half(a.r, b.r), Half(a.g, b.g), Half(a.b, b.b)}, {0, 0, 0}}, 3};
}

// BC4 ramp in index order. a0 > a1: a0, a1 and six interpolants; otherwise a0, a1, four
// interpolants, 0 and 255.
struct AlphaRamp {
  int value[8];
};
constexpr AlphaRamp MakeAlphaRamp(int a0, int a1) {
  AlphaRamp ramp{{a0, a1, 0, 0, 0, 0, 0, 255}};
  // Each branch divides by a constant, which compiles to a multiply (the encoders build many ramps).
  if (a0 > a1) {
    for (int k = 1; k < 7; ++k) ramp.value[k + 1] = ((7 - k) * a0 + k * a1) / 7;
  } else {
    for (int k = 1; k < 5; ++k) ramp.value[k + 1] = ((5 - k) * a0 + k * a1) / 5;
  }
  return ramp;
}

}  // namespace bcn
