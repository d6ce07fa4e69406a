// Alpha-test coverage: the fraction of pixels whose alpha is at least a reference value. A reduced
// level's alpha is blurred, so fewer pixels pass an alpha test and foliage thins out with distance;
// scaling each level's alpha so its coverage matches level 0's keeps it as dense.
#pragma once

#include "cook/image.h"

namespace cook {

// Fraction of the surface's pixels with min(1, alpha * scale) >= reference.
double AlphaCoverage(const Surface& surface, float reference, float scale = 1.0f);

// The alpha scale whose coverage is nearest target: coverage only grows with the scale, so a
// bisection between 0 and the scale that lifts the faintest non-zero alpha past the reference
// closes in on the step where it crosses target; of the two scales either side of that step the one
// nearer target wins (the upper one on a tie). When scale 1 is as near as either, it is 1.
float CoverageScale(const Surface& surface, float reference, double target);

// Multiplies every alpha by scale, clamping to 1, in place.
void ScaleAlpha(Surface& surface, float scale);

}  // namespace cook
