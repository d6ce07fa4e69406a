// The kernels for SSE4.1: one-instruction 32-bit minimum and 16-bit absolute value.
#include "bcn/bc7_kernels.h"
#include "bcn/kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <smmintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1")
#endif

namespace bcn {
namespace {

#include "bcn/kernels_sse.inl"

struct Sse41 : Sse2Base {
  // Both compare as signed 32-bit values, as the mask version in the SSE2 kernels does.
  static T Min32(T a, T b) { return _mm_min_epi32(a, b); }
  static T Max32(T a, T b) { return _mm_max_epi32(a, b); }
  // Same two-step reduction as the SSE2 kernels, so both levels give equal results.
  static std::int32_t Min32Across(T a) {
    a = Min32(a, SwapHalves(a));
    return First(Min32(a, SwapPairs(a)));
  }
  static std::int32_t Max32Across(T a) {
    a = Max32(a, SwapHalves(a));
    return First(Max32(a, SwapPairs(a)));
  }
  // -32768 has no positive counterpart and comes back as -32768.
  static T Abs16(T a) { return _mm_abs_epi16(a); }
};

#include "bcn/kernels_x86.inl"

}  // namespace

// The entries are the shared templates instantiated for Sse41, in the order of Kernels' members,
// as aggregate initialisation requires.
const Kernels kSse41Kernels = {&SimdPrepare<Sse41>,        &SimdExtremes<Sse41>, &SimdSelectorSums<Sse41>,
                               &SimdFourColorSplit<Sse41>, &SimdColorFit<Sse41>, &SimdAlphaFit<Sse41>};

// BC7's kernels (bc7_kernels.h) over the same vector type.
namespace bc7 {
namespace {

#include "bcn/bc7_kernels_x86.inl"

}  // namespace

// It sits in namespace bc7, so it does not clash with the table of the same name above.
const Kernels kSse41Kernels = {&SimdSelectIndices<Sse41>, &SimdChannelMoments<Sse41>};

}  // namespace bc7
}  // namespace bcn

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
