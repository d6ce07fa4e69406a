// The kernels for SSE4.1: one-instruction 32-bit minimum and 16-bit absolute value.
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
  static T Min32(T a, T b) { return _mm_min_epi32(a, b); }
  static T Abs16(T a) { return _mm_abs_epi16(a); }
};

#include "bcn/kernels_x86.inl"

}  // namespace

const Kernels kSse41Kernels = {&SimdColorFit<Sse41>, &SimdAlphaFit<Sse41>};

}  // namespace bcn

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
