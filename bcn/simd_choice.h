// Choosing kernels by SIMD level at run time, from a table with one entry per SimdLevel (nullptr
// where the build has none; the scalar entry, first, never is). Internal to bcn/.
#pragma once

#include <algorithm>

#include "bcn/bcn.h"

namespace bcn {

// The entry of exactly this level, or nullptr when the processor or the build lacks it.
template <class Kernels>
const Kernels* KernelsOfExactLevel(const Kernels* const (&levels)[kSimdLevelCount], SimdLevel level) {
  if (static_cast<int>(level) > static_cast<int>(DetectedSimdLevel())) return nullptr;
  return levels[static_cast<int>(level)];
}

// The entry of the highest level up to maxLevel that this processor supports.
template <class Kernels>
const Kernels& KernelsUpToLevel(const Kernels* const (&levels)[kSimdLevelCount], SimdLevel maxLevel) {
  const int top = std::min(static_cast<int>(maxLevel), static_cast<int>(DetectedSimdLevel()));
  for (int l = top; l > 0; --l)
    if (levels[l]) return *levels[l];
  return *levels[0];
}

}  // namespace bcn
