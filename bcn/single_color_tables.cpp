// The single-colour tables, generated at compile time from the decoding model in palette.h.
#include "bcn/single_color_tables.h"

#include <initializer_list>

#include "bcn/palette.h"

namespace bcn {
namespace {

using Expander = int (*)(int);
using Blend = int (*)(int, int);

constexpr int Distance(int a, int b) { return a < b ? b - a : a - b; }

// For each value the pair with the smallest error; among equals the one whose endpoints lie
// closest together (a decoder that rounds differently then strays least), then the lowest
// (e0, e1). The error depends only on the decoded value, so the pairs are first grouped by it
// (the closest, lowest pair of each group), and each value then looks outwards from itself for
// the nearest decoded values: 2^(2 bits) + a few steps per value instead of 2^(2 bits) per value,
// which keeps the evaluation inside the compilers' constant-expression step limits.
constexpr void FillTable(int bits, Expander expand, Blend blend, SingleColorMatch (&table)[256]) {
  struct Group {
    bool present = false;
    int e0 = 0, e1 = 0, spread = 0;
  };
  Group groups[256] = {};
  const int levels = 1 << bits;
  for (int e0 = 0; e0 < levels; ++e0) {
    for (int e1 = 0; e1 < levels; ++e1) {
      const int a = expand(e0), b = expand(e1);
      Group& g = groups[blend(a, b)];
      const int spread = Distance(a, b);
      if (!g.present || spread < g.spread) g = {true, e0, e1, spread};  // pairs come in (e0, e1) order
    }
  }
  for (int v = 0; v < 256; ++v) {
    const Group* best = nullptr;
    for (int error = 0; best == nullptr; ++error) {
      const int below = v - error, above = v + error;
      for (const int d : {below, above}) {
        if (d < 0 || d > 255 || !groups[d].present) continue;
        const Group& g = groups[d];
        if (best == nullptr || g.spread < best->spread ||
            (g.spread == best->spread && (g.e0 < best->e0 || (g.e0 == best->e0 && g.e1 < best->e1))))
          best = &g;
      }
      if (best != nullptr)
        table[v] = {static_cast<std::uint8_t>(best->e0), static_cast<std::uint8_t>(best->e1),
                    static_cast<std::uint8_t>(error)};
    }
  }
}

constexpr SingleColorTables BuildTables() {
  SingleColorTables t{};
  FillTable(5, &Expand5, &Third, t.third5);
  FillTable(6, &Expand6, &Third, t.third6);
  FillTable(5, &Expand5, &Half, t.half5);
  FillTable(6, &Expand6, &Half, t.half6);
  return t;
}

constexpr SingleColorTables kTables = BuildTables();

}  // namespace

const SingleColorTables& SingleColor() { return kTables; }

}  // namespace bcn
