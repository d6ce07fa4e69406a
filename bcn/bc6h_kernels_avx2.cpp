// The BC6H kernels for AVX2: eight texels a register.
#include "bcn/bc6h_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <limits>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace bcn::bc6h {
namespace {

struct Avx2 {
  using F = __m256;
  using I = __m256i;
  static constexpr int kLanes = 8;
  static F Load(const float* p) { return _mm256_load_ps(p); }
  static F Set(float x) { return _mm256_set1_ps(x); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  static F Max(F a, F b) { return _mm256_max_ps(a, b); }
  static F And(F a, F b) { return _mm256_and_ps(a, b); }
  static void Store(float* p, F a) { _mm256_storeu_ps(p, a); }
  static F Less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  static F Select(F mask, F a, F b) { return _mm256_blendv_ps(b, a, mask); }
  static F AsFloat(I a) { return _mm256_castsi256_ps(a); }
  static I LoadInt(const std::int32_t* p) { return _mm256_load_si256(reinterpret_cast<const I*>(p)); }
  static void StoreInt(std::int32_t* p, I a) { _mm256_store_si256(reinterpret_cast<I*>(p), a); }
  static I SetInt(std::int32_t x) { return _mm256_set1_epi32(x); }
  static I SelectInt(F mask, I a, I b) { return _mm256_blendv_epi8(b, a, _mm256_castps_si256(mask)); }
  // Groups 0 and 1 hold texels 0..7 and 8..15: lanes e_j + e_j+8, then the halves added lane by
  // lane ((e_j + e_j+8) + (e_j+4 + e_j+12)), then (s0 + s2) + (s1 + s3).
  static float SumInFixedOrder(const F* v) {
    const F a = _mm256_add_ps(v[0], v[1]);
    const __m128 s = _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
    const __m128 pairs = _mm_add_ps(s, _mm_movehl_ps(s, s));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1))));
  }
};

#include "bcn/bc6h_partition_costs.inl"
#include "bcn/bc6h_kernels_x86.inl"

}  // namespace

const Kernels kAvx2Kernels = {&SimdNearest<Avx2>, &SimdPartitionCosts<Avx2>};

}  // namespace bcn::bc6h

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
