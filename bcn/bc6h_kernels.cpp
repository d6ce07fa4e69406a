// Choice of the BC6H kernels at run time. SSE4.1 adds nothing these kernels use, so that level
// runs the SSE2 ones; the AVX2 ones also convert to half floats with F16C, so a processor with
// AVX2 but without F16C (none is known) runs the SSE2 ones too.
#include "bcn/bc6h_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "bcn/simd_choice.h"

namespace bcn::bc6h {
namespace {

using LevelTable = const Kernels* const[kSimdLevelCount];

const LevelTable& LevelKernels() {
#if defined(__x86_64__) || defined(__i386__)
  static const LevelTable table = {&kScalarKernels, &kSse2Kernels, &kSse2Kernels, [] {
                                     unsigned a, b, c, d;
                                     const bool f16c = __get_cpuid(1, &a, &b, &c, &d) && (c & bit_F16C) != 0;
                                     return f16c ? &kAvx2Kernels : &kSse2Kernels;
                                   }()};
#else
  static const LevelTable table = {&kScalarKernels, nullptr, nullptr, nullptr};
#endif
  return table;
}

}  // namespace

const Kernels* KernelsOfLevel(SimdLevel level) { return KernelsOfExactLevel(LevelKernels(), level); }

const Kernels& KernelsFor(SimdLevel maxLevel) { return KernelsUpToLevel(LevelKernels(), maxLevel); }

}  // namespace bcn::bc6h
