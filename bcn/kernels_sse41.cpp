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

#include "bcn/vector_sse41.inl"

#include "bcn/kernels_x86.inl"

}  // namespace

const Kernels kSse41Kernels = {&SimdPrepare<Sse41>,        &SimdExtremes<Sse41>, &SimdSelectorSums<Sse41>,
                               &SimdFourColorSplit<Sse41>, &SimdColorFit<Sse41>, &SimdAlphaFit<Sse41>};

}  // namespace bcn

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
