// The single-colour tables, generated from the decoding model in palette.h.
#include "bcn/single_color_tables.h"

#include <cstdlib>

#include "bcn/palette.h"

namespace bcn {
namespace {

using Expander = int (*)(int);
using Blend = int (*)(int, int);

// For each value the pair with the smallest error; among equals the one whose endpoints lie
// closest together (a decoder that rounds differently then strays least), then the lowest e0.
void FillTable(int bits, Expander expand, Blend blend, SingleColorMatch (&table)[256]) {
  const int levels = 1 << bits;
  for (int v = 0; v < 256; ++v) {
    int bestError = 256, bestSpread = 256;
    for (int e0 = 0; e0 < levels; ++e0) {
      for (int e1 = 0; e1 < levels; ++e1) {
        const int a = expand(e0), b = expand(e1);
        const int error = std::abs(blend(a, b) - v), spread = std::abs(a - b);
        if (error < bestError || (error == bestError && spread < bestSpread)) {
          bestError = error, bestSpread = spread;
          table[v] = {static_cast<std::uint8_t>(e0), static_cast<std::uint8_t>(e1), static_cast<std::uint8_t>(error)};
        }
      }
    }
  }
}

}  // namespace

const SingleColorTables& SingleColor() {
  static const SingleColorTables tables = [] {
    SingleColorTables t;
    FillTable(5, &Expand5, &Third, t.third5);
    FillTable(6, &Expand6, &Third, t.third6);
    FillTable(5, &Expand5, &Half, t.half5);
    FillTable(6, &Expand6, &Half, t.half6);
    return t;
  }();
  return tables;
}

}  // namespace bcn
