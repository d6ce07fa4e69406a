// Choice of the BC6H kernels at run time. SSE4.1 adds nothing these kernels use, so that level
// runs the SSE2 ones.
#include "bcn/bc6h_kernels.h"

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

const Kernels* KernelsOfLevel(SimdLevel level) {
  if (static_cast<int>(level) > static_cast<int>(DetectedSimdLevel())) return nullptr;
  return kLevelKernels[static_cast<int>(level)];
}

const Kernels& KernelsFor(SimdLevel maxLevel) {
  const int top = static_cast<int>(maxLevel) < static_cast<int>(DetectedSimdLevel())
                      ? static_cast<int>(maxLevel)
                      : static_cast<int>(DetectedSimdLevel());
  for (int l = top; l > 0; --l)
    if (kLevelKernels[l]) return *kLevelKernels[l];
  return kScalarKernels;
}

}  // namespace bcn::bc6h
