// The kernels for AVX2: 256-bit lanes, so a block's 16 pixels fill two registers (colour) or one
// (alpha).
#include "bcn/kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace bcn {
namespace {

#include "bcn/vector_avx2.inl"

#include "bcn/kernels_x86.inl"

}  // namespace

const Kernels kAvx2Kernels = {&SimdPrepare<Avx2>,        &SimdExtremes<Avx2>, &SimdSelectorSums<Avx2>,
                              &SimdFourColorSplit<Avx2>, &SimdColorFit<Avx2>, &SimdAlphaFit<Avx2>};

}  // namespace bcn

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
