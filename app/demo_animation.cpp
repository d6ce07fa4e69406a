/*
 * Per-frame animation steps: rotation gains one degree in radians per call, and both scale
 * components move by 0.025 in the direction the growing flag gives, which flips once x reaches 5
 * or falls to 0.05.
 */
#include "app/demo_animation.h"

namespace app {

namespace {

// Pi divided by 180.
constexpr double kOneDegree = 3.14159265358979 * 0.005555555555555556;
constexpr float kScaleStep = 0.025f;
constexpr float kLargestScale = 5.0f;
constexpr float kSmallestScale = 0.05f;

}  // namespace

float AdvanceRotation(float rotation) { return static_cast<float>(static_cast<double>(rotation) + kOneDegree); }

void AdvanceScale(sprite::Vec2& scale, bool& growing) {
  const double step = growing ? kScaleStep : -static_cast<double>(kScaleStep);
  const double x = static_cast<double>(scale.x) + step;
  scale.x = static_cast<float>(x);
  scale.y = static_cast<float>(static_cast<double>(scale.y) + step);
  // The turn is decided on the double-precision sum, not on the stored float.
  if (growing && !(x < kLargestScale)) {
    growing = false;
  } else if (!growing && x <= kSmallestScale) {
    growing = true;
  }
}

}  // namespace app
