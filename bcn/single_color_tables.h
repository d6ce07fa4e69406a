// Optimal endpoints for a block of one colour, per channel: for every 8-bit value, the pair of
// 5-bit (or 6-bit) endpoints whose one-third point (four-colour mode, index 2) or midpoint
// (three-colour mode) decodes nearest to it. Computed at compile time; SingleColor() gives them.
// Internal to bcn/.
#pragma once

#include <cstdint>

namespace bcn {

struct SingleColorMatch {
  std::uint8_t e0, e1;  // endpoint values in 5 or 6 bits
  std::uint8_t error;   // |decoded - value|
};

struct SingleColorTables {
  SingleColorMatch third5[256], third6[256];  // four-colour mode: (2 e0 + e1) / 3
  SingleColorMatch half5[256], half6[256];    // three-colour mode: (e0 + e1) / 2
};

const SingleColorTables& SingleColor();

}  // namespace bcn
