// The BC7 kernels for AVX2: 256-bit lanes, two registers for a block's 16 texels.
#include "bcn/bc7_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace bcn::bc7 {
namespace {

#include "bcn/vector_avx2.inl"

#include "bcn/bc7_kernels_x86.inl"

}  // namespace

const Kernels kAvx2Kernels = {&SimdSelectIndices<Avx2>, &SimdChannelMoments<Avx2>};

}  // namespace bcn::bc7

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
