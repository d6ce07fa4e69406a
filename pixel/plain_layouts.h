// Bit layouts of the plain formats: where each channel sits in the little-endian pixel value and
// how it scales. Pixel sizes and classes come from the format rows; this table adds only what
// the format rows cannot say (field positions, signedness, scales, fill values).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "api/d3d8.h"
#include "pixel/color_value.h"
#include "pixel/format_table.h"

namespace pixel {

namespace plain_layouts {

struct Field {
  std::uint8_t shift = 0;
  std::uint8_t bits = 0;  // 0: the format has no such channel; the slot takes the fill value
  bool isSigned = false;
  float decodeScale = 0;  // single-precision multiplier applied to the integer field
  float encodeScale = 0;  // its reciprocal as the encoders use it
  bool evenOnly = false;  // the encoder clears bit 0 of the value (W of W11V11U10)
};

enum class Kind : std::uint8_t {
  kRgba,       // fields map to the slots r, g, b, a
  kLuminance,  // slot r's field is L: decoded into r, g, b, encoded from the pixel's luminance
};

struct Layout {
  std::uint32_t code;
  Kind kind;
  Field r, g, b, a;  // bump formats: U, V, W, Q/luminance
  ColorValue fill;   // values of the slots whose field is absent
  bool halvable;     // HalveRaw has an integer route for it
};

inline constexpr float k255 = base::kInv255;  // 1/255
inline constexpr float k31 = 0.032258064f;    // 1/31
inline constexpr float k63 = 0.015873017f;    // 1/63
inline constexpr float k15 = 0.06666667f;     // 1/15
inline constexpr float k7 = 0.14285715f;      // 1/7
inline constexpr float k3 = 0.33333334f;      // 1/3
inline constexpr float k128 = 0.0078125f;     // 1/128
inline constexpr float k16 = 0.0625f;         // 1/16
inline constexpr float k32768 = 1.0f / 32768;
inline constexpr float k512 = 0.001953125f;
inline constexpr float k1024 = 0.0009765625f;

// Unsigned and signed fields at a shift.
constexpr Field U8(std::uint8_t s) { return {s, 8, false, k255, 255, false}; }
constexpr Field U6(std::uint8_t s) { return {s, 6, false, k63, 63, false}; }
constexpr Field U5(std::uint8_t s) { return {s, 5, false, k31, 31, false}; }
constexpr Field U4(std::uint8_t s) { return {s, 4, false, k15, 15, false}; }
constexpr Field U3(std::uint8_t s) { return {s, 3, false, k7, 7, false}; }
constexpr Field U2(std::uint8_t s) { return {s, 2, false, k3, 3, false}; }
constexpr Field U1(std::uint8_t s) { return {s, 1, false, 1.0f, 1, false}; }
constexpr Field S8(std::uint8_t s) { return {s, 8, true, k128, 128, false}; }
constexpr Field S5(std::uint8_t s) { return {s, 5, true, k16, 16, false}; }
constexpr Field S16(std::uint8_t s) { return {s, 16, true, k32768, 32768, false}; }
constexpr Field S10(std::uint8_t s) { return {s, 10, true, k512, 512, false}; }
constexpr Field S11(std::uint8_t s) { return {s, 11, true, k1024, 1024, false}; }
constexpr Field S11Even(std::uint8_t s) { return {s, 11, true, k1024, 1024, true}; }
constexpr Field None() { return {}; }

inline constexpr ColorValue kOpaque{1, 1, 1, 1};    // missing colour 1 (A8), missing alpha 1
inline constexpr ColorValue kBumpFill{0, 0, 0, 1};  // missing W of a bump format 0, missing Q 1

using enum Kind;
// Every packed row of the format table but the palette formats, which have their own codec
// (palette search); the legacy rows first, then the pipeline's.
// clang-format off
inline constexpr std::array<Layout, 21> kLayouts = {{
    // code              kind        r        g        b        a        fill       halvable
    {D3DFMT_R8G8B8,     kRgba,      U8(16),  U8(8),   U8(0),   None(),  kOpaque,   false},
    {D3DFMT_A8R8G8B8,   kRgba,      U8(16),  U8(8),   U8(0),   U8(24),  kOpaque,   true},
    {D3DFMT_X8R8G8B8,   kRgba,      U8(16),  U8(8),   U8(0),   None(),  kOpaque,   true},
    {D3DFMT_R5G6B5,     kRgba,      U5(11),  U6(5),   U5(0),   None(),  kOpaque,   true},
    {D3DFMT_X1R5G5B5,   kRgba,      U5(10),  U5(5),   U5(0),   None(),  kOpaque,   true},
    {D3DFMT_A1R5G5B5,   kRgba,      U5(10),  U5(5),   U5(0),   U1(15),  kOpaque,   true},
    {D3DFMT_A4R4G4B4,   kRgba,      U4(8),   U4(4),   U4(0),   U4(12),  kOpaque,   true},
    {D3DFMT_R3G3B2,     kRgba,      U3(5),   U3(2),   U2(0),   None(),  kOpaque,   true},
    {D3DFMT_A8,         kRgba,      None(),  None(),  None(),  U8(0),   kOpaque,   true},
    {D3DFMT_A8R3G3B2,   kRgba,      U3(5),   U3(2),   U2(0),   U8(8),   kOpaque,   true},
    {D3DFMT_X4R4G4B4,   kRgba,      U4(8),   U4(4),   U4(0),   None(),  kOpaque,   true},
    {D3DFMT_L8,         kLuminance, U8(0),   None(),  None(),  None(),  kOpaque,   true},
    {D3DFMT_A8L8,       kLuminance, U8(0),   None(),  None(),  U8(8),   kOpaque,   true},
    {D3DFMT_A4L4,       kLuminance, U4(0),   None(),  None(),  U4(4),   kOpaque,   true},
    {D3DFMT_V8U8,       kRgba,      S8(0),   S8(8),   None(),  None(),  kBumpFill, false},
    {D3DFMT_L6V5U5,     kRgba,      S5(0),   S5(5),   None(),  U6(10),  kBumpFill, false},
    {D3DFMT_X8L8V8U8,   kRgba,      S8(0),   S8(8),   None(),  U8(16),  kBumpFill, false},
    {D3DFMT_Q8W8V8U8,   kRgba,      S8(0),   S8(8),   S8(16),  S8(24),  kBumpFill, false},
    {D3DFMT_V16U16,     kRgba,      S16(0),  S16(16), None(),  None(),  kBumpFill, false},
    {D3DFMT_W11V11U10,  kRgba,      S10(0),  S11(10), S11Even(21), None(), kBumpFill, false},
    {kFormatA8B8G8R8,   kRgba,      U8(0),   U8(8),   U8(16),  U8(24),  kOpaque,   false},
}};
// clang-format on

// Index of a code's layout, or kLayouts.size().
constexpr std::size_t IndexOf(std::uint32_t code) {
  for (std::size_t i = 0; i < kLayouts.size(); ++i)
    if (kLayouts[i].code == code) return i;
  return kLayouts.size();
}

// The layout of a code's row, or null (palettes, pairs, blocks, unknown codes).
constexpr const Layout* FindLayout(std::uint32_t code) {
  const std::size_t i = IndexOf(code);
  return i < kLayouts.size() ? &kLayouts[i] : nullptr;
}

}  // namespace plain_layouts

}  // namespace pixel
