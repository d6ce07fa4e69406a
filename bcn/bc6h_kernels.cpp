// Choice of the BC6H kernels at run time. SSE4.1 adds nothing these kernels use, so that level
// runs the SSE2 ones.
#include "bcn/bc6h_kernels.h"

#include "bcn/simd_choice.h"

namespace bcn::bc6h {
namespace {

const Kernels* const kLevelKernels[kSimdLevelCount] = {
    &kScalarKernels,
#if defined(__x86_64__) || defined(__i386__)
    &kSse2Kernels,
    &kSse2Kernels,
    &kAvx2Kernels,
#else
    nullptr,
    nullptr,
    nullptr,
#endif
};

}  // namespace

const Kernels* KernelsOfLevel(SimdLevel level) { return KernelsOfExactLevel(kLevelKernels, level); }

const Kernels& KernelsFor(SimdLevel maxLevel) { return KernelsUpToLevel(kLevelKernels, maxLevel); }

}  // namespace bcn::bc6h
