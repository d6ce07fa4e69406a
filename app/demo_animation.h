// The demo's animation rules: one degree of rotation per frame and a scale that swings
// between 0.05 and 5 in steps of 0.025. The sums are formed in double precision and kept in
// single precision, exactly as the frames were always computed.
#pragma once

#include "sprite/transform_math.h"

namespace app {

// The angle after one more frame; it grows without bound.
float AdvanceRotation(float rotation);

// One scale step; y follows x, and only x decides when growing turns.
void AdvanceScale(sprite::Vec2& scale, bool& growing);

}  // namespace app
