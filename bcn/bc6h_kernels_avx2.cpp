// The BC6H kernels for AVX2 (with F16C, which every AVX2 processor has; bc6h_kernels.cpp checks):
// eight texels a register.
#include "bcn/bc6h_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <limits>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,f16c"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,f16c")
#endif

namespace bcn::bc6h {
namespace {

// The lane operations that the shared templates SimdNearest and SimdPartitionCosts call for this
// instruction set, eight floats or 32-bit integers a register.
struct Avx2 {
  using F = __m256;
  using I = __m256i;
  static constexpr int kLanes = 8;
  // _mm256_load_ps needs 32-byte alignment, which the alignas(32) arrays of MetricPalette,
  // BlockTexels and PartitionLanes give; Store is unaligned, so any float array may take its
  // result.
  static F Load(const float* p) { return _mm256_load_ps(p); }
  static F Set(float x) { return _mm256_set1_ps(x); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  static F Max(F a, F b) { return _mm256_max_ps(a, b); }
  static F And(F a, F b) { return _mm256_and_ps(a, b); }
  static void Store(float* p, F a) { _mm256_storeu_ps(p, a); }
  // Ordered compare: false when either operand is NaN, like the plain code's `<`.
  static F Less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  // blendv takes its second operand where the mask's sign bit is set, so the operands are swapped
  // to give a where mask holds.
  static F Select(F mask, F a, F b) { return _mm256_blendv_ps(b, a, mask); }
  static F AsFloat(I a) { return _mm256_castsi256_ps(a); }
  static I LoadInt(const std::int32_t* p) { return _mm256_load_si256(reinterpret_cast<const I*>(p)); }
  static void StoreInt(std::int32_t* p, I a) { _mm256_store_si256(reinterpret_cast<I*>(p), a); }
  static I SetInt(std::int32_t x) { return _mm256_set1_epi32(x); }
  static I AndInt(I a, I b) { return _mm256_and_si256(a, b); }
  static I EqualInt(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
  // The byte blend picks whole lanes, because every compare mask is all ones or all zeros across
  // each 32-bit lane.
  static I SelectInt(F mask, I a, I b) { return _mm256_blendv_epi8(b, a, _mm256_castps_si256(mask)); }
  // Groups 0 and 1 hold texels 0..7 and 8..15: lanes e_j + e_j+8, then the halves added lane by
  // lane ((e_j + e_j+8) + (e_j+4 + e_j+12)), then (s0 + s2) + (s1 + s3).
  static float SumInFixedOrder(const F* v) {
    // Lane j of a is e_j + e_j+8; s lane j adds lanes j and j+4 of a; pairs lane 0 is s0 + s2 and
    // lane 1 is s1 + s3, and the last add joins those two.
    const F a = _mm256_add_ps(v[0], v[1]);
    const __m128 s = _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
    const __m128 pairs = _mm_add_ps(s, _mm_movehl_ps(s, s));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1))));
  }
};

#include "bcn/bc6h_partition_costs.inl"
#include "bcn/bc6h_kernels_x86.inl"

// PrepareTexels a channel's eight texels at a time: the same mapping by compares and blends, the
// processor's half conversion (round to nearest even, as base::FloatToHalf), the metric gathered
// from its table, the mean summed texel by texel as there.
unsigned Avx2Prepare(const float* rgb, bool isSigned, BlockTexels& out) {
  const float* metric = MetricOfHalf();
  out.isSigned = isSigned;
  alignas(32) float planar[3][16];
  // Channel-major copy, so that one load holds one channel of eight texels.
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) planar[c][i] = rgb[3 * i + c];
  const __m256 top = _mm256_set1_ps(65504.0f), bottom = _mm256_set1_ps(-65504.0f), zero = _mm256_setzero_ps();
  const __m256 slopeScale = _mm256_set1_ps(isSigned ? 31.0f / 32.0f : 31.0f / 64.0f);
  const __m256 domainStep = _mm256_set1_ps(isSigned ? 32.0f / 31.0f : 64.0f / 31.0f);
  const __m256i largest = _mm256_set1_epi32(0x7BFF), magnitudeBits = _mm256_set1_epi32(0x7FFF);
  const __m256i signBit = _mm256_set1_epi32(0x8000), one = _mm256_set1_epi32(1);
  unsigned clamped = 0;
  for (int c = 0; c < 3; ++c) {
    for (int g = 0; g < 16; g += 8) {
      __m256 v = _mm256_load_ps(&planar[c][g]);
      // Negative inputs are counted before clamping; NaN compares false and is not counted, as in
      // PrepareTexels.
      if (!isSigned) clamped += static_cast<unsigned>(__builtin_popcount(_mm256_movemask_ps(_mm256_cmp_ps(v, zero, _CMP_LT_OQ))));
      // Values below 65504 are kept and the rest become 65504; for example 70000 gives 65504, and
      // -70000 falls through to the bottom mask, giving -65504.
      const __m256 inside = _mm256_blendv_ps(top, v, _mm256_cmp_ps(v, top, _CMP_LT_OQ));
      const __m256 below = _mm256_and_ps(_mm256_cmp_ps(v, bottom, _CMP_LE_OQ), bottom);
      v = _mm256_blendv_ps(below, inside, _mm256_cmp_ps(v, bottom, _CMP_GT_OQ));  // NaN: below, 0
      // For UF16, every lane not above zero, -0 included, becomes +0.
      if (!isSigned) v = _mm256_and_ps(v, _mm256_cmp_ps(v, zero, _CMP_GT_OQ));
      // The eight halves come back as 16-bit values in 128 bits and are widened to 32-bit lanes,
      // so they can serve as gather indices.
      const __m256i half = _mm256_cvtepu16_epi32(_mm256_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
      const __m256i magnitude = _mm256_and_si256(half, magnitudeBits);
      const __m256i belowLargest = _mm256_cmpgt_epi32(largest, magnitude);
      // The neighbouring half is magnitude + 1, or magnitude - 1 at the largest finite half:
      // 0x7BFF gives 0x7BFE.
      const __m256i other = _mm256_blendv_epi8(_mm256_sub_epi32(magnitude, one), _mm256_add_epi32(magnitude, one), belowLargest);
      // Scale 4: each index is a half bit pattern, and the table holds one float per pattern.
      const __m256 difference = _mm256_sub_ps(_mm256_i32gather_ps(metric, other, 4), _mm256_i32gather_ps(metric, magnitude, 4));
      const __m256 absolute = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), difference);
      // UF16 uses the whole half; SF16 uses the magnitude and negates lanes whose sign bit is set,
      // as DomainOfHalf does.
      __m256 domain = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(isSigned ? magnitude : half), _mm256_set1_ps(0.5f)), domainStep);
      if (isSigned) domain = _mm256_blendv_ps(domain, _mm256_sub_ps(zero, domain), _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(half, signBit), signBit)));
      _mm256_store_ps(&out.metric[c][g], _mm256_i32gather_ps(metric, half, 4));
      _mm256_store_ps(&out.domain[c][g], domain);
      // slope has no alignas(32), hence the unaligned store.
      _mm256_storeu_ps(&out.slope[c][g], _mm256_mul_ps(absolute, slopeScale));
    }
    float sum = 0.0f;
    // The mean is summed texel by texel in order, not by a vector reduction, so its bits equal
    // PrepareTexels'.
    for (int i = 0; i < 16; ++i) sum += out.metric[c][i];
    const __m256 mean = _mm256_set1_ps(sum / 16.0f);
    for (int g = 0; g < 16; g += 8)
      _mm256_store_ps(&out.centred[c][g], _mm256_sub_ps(_mm256_load_ps(&out.metric[c][g]), mean));
  }
  return clamped;
}

}  // namespace

// Chosen only where the processor reports F16C.
const Kernels kAvx2Kernels = {&Avx2Prepare, &SimdNearest<Avx2>, &SimdPartitionCosts<Avx2>};

}  // namespace bcn::bc6h

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
