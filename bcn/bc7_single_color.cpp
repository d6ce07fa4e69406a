// The single-colour table: for each 8-bit value the 7-bit code pair that interpolates to it at
// index 1 with the nearest endpoints (the first found on a tie). Every value has one (the tests
// decode all 256).
#include "bcn/bc7_single_color.h"

namespace bcn::bc7 {
namespace {

constexpr int kColorIndex = 1;
constexpr int kCodeBits = 7;

struct CodePair {
  std::uint8_t low, high;
};
struct SingleColorTable {
  CodePair pair[256];
};

constexpr int Distance(int a, int b) { return a > b ? a - b : b - a; }

constexpr SingleColorTable MakeTable() {
  SingleColorTable table{};
  int spread[256];
  for (int& s : spread) s = 256;
  for (int q0 = 0; q0 < (1 << kCodeBits); ++q0)
    for (int q1 = 0; q1 < (1 << kCodeBits); ++q1) {
      const int e0 = Expand(q0, kCodeBits), e1 = Expand(q1, kCodeBits);
      const int v = Interpolate(e0, e1, kWeights2[kColorIndex]);
      if (Distance(e0, e1) < spread[v]) {
        spread[v] = Distance(e0, e1);
        table.pair[v] = {static_cast<std::uint8_t>(q0), static_cast<std::uint8_t>(q1)};
      }
    }
  return table;
}

constexpr SingleColorTable kTable = MakeTable();

}  // namespace

BlockFields SingleColorFields(const std::uint8_t* rgba) {
  BlockFields f;
  f.mode = 5;
  for (int c = 0; c < 3; ++c) {
    f.code[0][0][c] = kTable.pair[rgba[c]].low;
    f.code[0][1][c] = kTable.pair[rgba[c]].high;
  }
  f.code[0][0][3] = f.code[0][1][3] = rgba[3];
  for (int i = 0; i < 16; ++i) f.index[i] = kColorIndex, f.index2[i] = 0;
  return f;
}

}  // namespace bcn::bc7
