// Single-precision arithmetic rounded toward zero, without touching the thread's floating-point
// state. The weight tables of the linear and tent filters are defined with the floating-point unit
// rounding toward zero; these helpers give the same bits under any caller's mode.
//
// Each operation is formed in double and cut toward zero to single precision. Products of two
// floats are exact in double. A sum or difference may not be (operands far apart in magnitude),
// so its rounding error is recovered exactly (two-sum) and decides the cut. A quotient of two
// floats is never close enough to a float for double rounding to move it across one.
#pragma once

#include <cmath>
#include <cstdint>

namespace pixel {

namespace round_toward_zero {

// The float nearest to zero among v's neighbours, given that v + error is the exact value.
inline float Cut(double v, double error = 0.0) {
  float f = static_cast<float>(v);
  // double(f) - v is exact (f and v are within a factor of two of each other).
  const double above = double(f) - v;  // how far f lies beyond v, to compare with the error
  const bool fartherFromZero = v > 0.0 || (v == 0.0 && error > 0.0) ? above > error : above < error;
  if (fartherFromZero && f != 0.0f) f = std::nextafter(f, 0.0f);
  return f;
}

inline float Add(float a, float b) {
  const double s = double(a) + double(b);
  const double bv = s - double(a);
  const double error = (double(a) - (s - bv)) + (double(b) - bv);  // exact: a + b == s + error
  return Cut(s, error);
}
inline float Sub(float a, float b) { return Add(a, -b); }
inline float Mul(float a, float b) { return Cut(double(a) * double(b)); }
inline float Div(float a, float b) { return Cut(double(a) / double(b)); }
// An integer to float, cut toward zero when it has more than 24 significant bits.
inline float FromInt(std::int64_t n) {
  const double d = double(n);  // exact below 2^53
  return Cut(d, double(n - std::int64_t(d)));
}

}  // namespace round_toward_zero

}  // namespace pixel
