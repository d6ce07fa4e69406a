// The BC6H kernels for SSE2: four texels a register.
#include "bcn/bc6h_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include <limits>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse2")
#endif

namespace bcn::bc6h {
namespace {

// The lane operations that the shared templates call for this instruction set, four floats or
// 32-bit integers a register.
struct Sse2 {
  using F = __m128;
  using I = __m128i;
  static constexpr int kLanes = 4;
  // _mm_load_ps needs 16-byte alignment, which the alignas(32) arrays satisfy; Store is unaligned.
  static F Load(const float* p) { return _mm_load_ps(p); }
  static F Set(float x) { return _mm_set1_ps(x); }
  static F Add(F a, F b) { return _mm_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm_div_ps(a, b); }
  static F Max(F a, F b) { return _mm_max_ps(a, b); }
  static F And(F a, F b) { return _mm_and_ps(a, b); }
  static void Store(float* p, F a) { _mm_storeu_ps(p, a); }
  // Ordered compare: false on NaN, like the plain `<`.
  static F Less(F a, F b) { return _mm_cmplt_ps(a, b); }
  // SSE2 has no blend instruction, so the mask picks a by and, b by andnot, and or joins them.
  static F Select(F mask, F a, F b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
  static F AsFloat(I a) { return _mm_castsi128_ps(a); }
  static I LoadInt(const std::int32_t* p) { return _mm_load_si128(reinterpret_cast<const I*>(p)); }
  static void StoreInt(std::int32_t* p, I a) { _mm_store_si128(reinterpret_cast<I*>(p), a); }
  static I SetInt(std::int32_t x) { return _mm_set1_epi32(x); }
  static I AndInt(I a, I b) { return _mm_and_si128(a, b); }
  static I EqualInt(I a, I b) { return _mm_cmpeq_epi32(a, b); }
  // The same mask select for integer lanes, by and, andnot and or.
  static I SelectInt(F mask, I a, I b) {
    const I m = _mm_castps_si128(mask);
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
  }
  // Groups g = 0..3 hold texels 4g..4g+3: (v0 + v2) + (v1 + v3), then (s0 + s2) + (s1 + s3).
  static float SumInFixedOrder(const F* v) {
    // v[g] lane j is e_4g+j, so v0 + v2 gives e_j + e_j+8 and v1 + v3 gives e_j+4 + e_j+12, and s
    // lane j is s_j.
    const F s = _mm_add_ps(_mm_add_ps(v[0], v[2]), _mm_add_ps(v[1], v[3]));
    // movehl brings s2 and s3 down, so lane 0 is s0 + s2 and lane 1 is s1 + s3; the shuffle then
    // moves lane 1 under lane 0 for the last add.
    const F pairs = _mm_add_ps(s, _mm_movehl_ps(s, s));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1))));
  }
};

#include "bcn/bc6h_partition_costs.inl"
#include "bcn/bc6h_kernels_x86.inl"

}  // namespace

// This table serves the SSE2 and SSE4.1 levels, and AVX2 when F16C is missing.
const Kernels kSse2Kernels = {&PrepareTexels, &SimdNearest<Sse2>, &SimdPartitionCosts<Sse2>};  // SSE2 has no half conversion

}  // namespace bcn::bc6h

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
