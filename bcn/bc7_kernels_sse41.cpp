// The BC7 kernels for SSE4.1: 128-bit lanes, four registers for a block's 16 texels.
#include "bcn/bc7_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <smmintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1")
#endif

namespace bcn::bc7 {
namespace {

#include "bcn/vector_sse41.inl"

#include "bcn/bc7_kernels_x86.inl"

}  // namespace

const Kernels kSse41Kernels = {&SimdSelectIndices<Sse41>, &SimdChannelMoments<Sse41>};

}  // namespace bcn::bc7

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
