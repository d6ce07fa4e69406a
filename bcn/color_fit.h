// Closed-form steps of the colour endpoint search: the principal-axis start and the least-squares
// endpoints for fixed selectors, both rounded to the nearest RGB565 colours. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/kernels.h"

namespace bcn {

struct Endpoints565 {
  std::uint16_t c0, c1;  // palette order: c0 is entry 0
};

// The two counted pixels farthest apart along the principal axis of the counted pixels (in the
// weighted colour space), quantised. The axis comes from powerIterations rounds of the power
// method on the covariance; axis receives it for projections of 8-bit colours (entries within
// +-1024).
Endpoints565 PrincipalAxisEndpoints(const ColorPixels& pixels, const Kernels& kernels, int powerIterations,
                                    std::int32_t axis[3]);

// The endpoints that minimise the squared error of the counted pixels for these selectors (2 bits
// a pixel, in the four- or three-colour palette), quantised: per channel, of the `window` codes on
// each side of the real solution, the pair with the least error for these selectors (0: rounding).
// False when the selectors cannot determine two endpoints (every counted pixel on one entry).
bool LeastSquaresEndpoints(const ColorPixels& pixels, const Kernels& kernels, std::uint32_t selectors, bool fourColor,
                           int window, Endpoints565& out);

// The RGB565 colour nearest to an 8-bit colour, channel by channel, after expansion.
std::uint16_t Nearest565(int r, int g, int b);

}  // namespace bcn
