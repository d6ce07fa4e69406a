// Kernel selection at run time, and the layouts the kernels read (pixels and palettes).
#include "bcn/kernels.h"

#include <cmath>

#include "bcn/simd_choice.h"

namespace bcn {
namespace {

// Channel weights of each Weights value: red, green, blue.
constexpr int kChannelWeights[2][3] = {
    {1, 1, 1},   // kUniform
    {3, 10, 1},  // kPerceptual: the luma weights 0.21, 0.72, 0.07 in whole numbers
};
// Row for row the square roots of kChannelWeights, which PrepareColorPixels copies into sqrtWeight
// for the principal axis's weighted space; this is const rather than constexpr because std::sqrt
// is not a constant expression here, so the table is filled at static initialisation.
const double kSqrtChannelWeights[2][3] = {
    {1.0, 1.0, 1.0},
    {std::sqrt(3.0), std::sqrt(10.0), 1.0},
};

// On x86 this asks the running processor through the GCC/Clang CPU builtin; on any other target
// only the scalar level counts as supported.
bool Supported(SimdLevel level) {
#if defined(__x86_64__) || defined(__i386__)
  switch (level) {
    case SimdLevel::kScalar: return true;
    case SimdLevel::kSse2: return __builtin_cpu_supports("sse2");
    case SimdLevel::kSse41: return __builtin_cpu_supports("sse4.1");
    case SimdLevel::kAvx2: return __builtin_cpu_supports("avx2");
  }
  return false;
#else
  return level == SimdLevel::kScalar;
#endif
}

// Indexed by SimdLevel. The three x86 rows are nullptr where those kernel files are not built,
// which is how KernelsOfLevel can return nullptr when the build lacks a level.
const Kernels* const kLevelKernels[kSimdLevelCount] = {
    &kScalarKernels,
#if defined(__x86_64__) || defined(__i386__)
    &kSse2Kernels,
    &kSse41Kernels,
    &kAvx2Kernels,
#else
    nullptr,
    nullptr,
    nullptr,
#endif
};

constexpr const char* kLevelNames[kSimdLevelCount] = {"scalar", "sse2", "sse4.1", "avx2"};

}  // namespace

SimdLevel DetectedSimdLevel() {
  // A function-local static, so the probe runs once, on the first call, with thread-safe
  // initialisation. The loop keeps the last supported index; for example, a processor with sse2
  // and sse4.1 but no avx2 ends at kSse41.
  static const SimdLevel detected = [] {
    SimdLevel best = SimdLevel::kScalar;
    for (int l = 1; l < kSimdLevelCount; ++l)
      if (Supported(static_cast<SimdLevel>(l))) best = static_cast<SimdLevel>(l);
    return best;
  }();
  return detected;
}

const char* SimdLevelName(SimdLevel level) { return kLevelNames[static_cast<int>(level)]; }

const Kernels* KernelsOfLevel(SimdLevel level) { return KernelsOfExactLevel(kLevelKernels, level); }

const Kernels& KernelsFor(SimdLevel maxLevel) { return KernelsUpToLevel(kLevelKernels, maxLevel); }

// The weights must be stored before kernels.prepare runs, because prepare reads weight to build
// selfError.
void PrepareColorPixels(const std::uint8_t* rgba, std::uint16_t countedMask, Weights weights, const Kernels& kernels,
                        ColorPixels& out) {
  for (int c = 0; c < 3; ++c) {
    out.weight[c] = kChannelWeights[static_cast<int>(weights)][c];
    out.sqrtWeight[c] = kSqrtChannelWeights[static_cast<int>(weights)][c];
  }
  kernels.prepare(rgba, countedMask, out);
}

void PrepareKernelPalette(std::uint16_t c0, std::uint16_t c1, bool fourColor, const int weight[3], KernelPalette& out) {
  out.colors = MakeColorPalette(c0, c1, fourColor);
  for (int k = 0; k < out.colors.count; ++k) {
    const Rgb& c = out.colors.entry[k];
    const int wr = weight[0] * c.r, wg = weight[1] * c.g, wb = weight[2] * c.b;
    // For example, entry 2 = (10, 20, 30) under uniform weights gives 4 * (100 + 400 + 900) + 2 =
    // 5602. The factor 4 leaves the two low bits free for k < 4, so one minimum yields both the
    // error and the lowest index.
    out.bias[k] = 4 * (wr * c.r + wg * c.g + wb * c.b) + k;
    // Paired to match pixels.rg for 16-bit multiply-adds. Each product stays within 10 * 255 =
    // 2550, so it fits its 16-bit half.
    out.wrg[k] = static_cast<std::uint32_t>(wr | wg << 16);
    out.wb[k] = static_cast<std::uint32_t>(wb);
  }
}

}  // namespace bcn
