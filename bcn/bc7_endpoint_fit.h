// The endpoints of one subset for one index set: a start on the principal axis of the subset's
// texels, rounds of least squares for the chosen indices, and (at the higher levels) single code
// steps, every candidate scored by the kernel's exact error. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc7_kernels.h"
#include "bcn/bc7_quantize.h"

namespace bcn::bc7 {

// How hard one subset is fitted.
struct FitEffort {
  bool roundExtremes;      // start from the axis's extremes rounded (always when no inset start gives a candidate)
  std::uint16_t insets;    // bit 4 l + h: a start with indices l / 2 and h / 2 steps in from the axis's ends
  int leastSquaresRounds;  // ends early when the error stops falling
  bool everyPbit;          // score every p-bit pattern instead of the nearest rounding's
  int stepPasses;          // passes of single code and p-bit steps over both endpoints; 0: none
};

struct SubsetFit {
  Endpoints ends;
  std::uint32_t error;     // over the subset's texels
  std::uint8_t index[16];  // per texel; meaningful for the subset's texels
};

// The texels of mask (at least one) in t, stored as format says; pinnedAlpha as in Quantize.
SubsetFit FitSubset(const Texels& t, std::uint16_t mask, const EndpointFormat& format, int pinnedAlpha,
                    const FitEffort& effort, const Kernels& kernels);

// The scored candidate of these codes (values, indices and error filled in).
void ScoreEndpoints(const Texels& t, std::uint16_t mask, const EndpointFormat& format, const Kernels& kernels,
                    SubsetFit& fit);

}  // namespace bcn::bc7
