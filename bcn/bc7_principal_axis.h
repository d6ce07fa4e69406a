// The principal axis of a scatter matrix, by power steps from its widest row: the direction along
// which a set of texels spreads most. The endpoint fit, the partition shortlist and the rotation
// order of the BC7 encoder start from it. Internal to bcn/.
#pragma once

#include <algorithm>
#include <cmath>

namespace bcn::bc7 {

// scatter: symmetric, n x n (n <= 4) of its top-left corner. axis: the principal direction scaled
// to a largest entry of +-1 (all zero when the scatter is zero).
inline void PrincipalAxis(const double scatter[4][4], int n, int steps, double axis[4]) {
  int widest = 0;
  for (int a = 1; a < n; ++a)
    if (scatter[a][a] > scatter[widest][widest]) widest = a;
  for (int a = 0; a < 4; ++a) axis[a] = a < n ? scatter[widest][a] : 0.0;
  for (int step = 0; step < steps; ++step) {
    double next[4] = {}, largest = 0;
    for (int a = 0; a < n; ++a) {
      for (int b = 0; b < n; ++b) next[a] += scatter[a][b] * axis[b];
      largest = std::max(largest, std::fabs(next[a]));
    }
    if (largest == 0) break;
    for (int a = 0; a < n; ++a) axis[a] = next[a] / largest;
  }
}

}  // namespace bcn::bc7
