#include "cook/filter_kernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cook {
namespace {

double BoxMass(double a, double b) { return std::max(0.0, std::min(b, 0.5) - std::max(a, -0.5)); }

// Integral of the tent 1 - |x| from -1 to x.
double TentCumulative(double x) {
  if (x <= -1.0) return 0.0;
  if (x <= 0.0) return 0.5 * (x + 1.0) * (x + 1.0);
  if (x < 1.0) return 1.0 - 0.5 * (1.0 - x) * (1.0 - x);
  return 1.0;
}
double TentMass(double a, double b) { return TentCumulative(b) - TentCumulative(a); }

constexpr double kLanczosLobes = 3.0;

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}
double Lanczos3(double x) { return std::abs(x) < kLanczosLobes ? Sinc(x) * Sinc(x / kLanczosLobes) : 0.0; }

// The integral of Lanczos-3 from -3 to x, tabulated at kSteps points a unit and interpolated by
// the cubic Hermite polynomial whose slopes are the kernel itself (the derivative of the integral),
// which is accurate to about 1e-9, far below a float weight's precision. Each table step is
// integrated by composite Simpson over 16 intervals when the table is first used.
class LanczosCumulative {
 public:
  static constexpr int kSteps = 64;
  static constexpr int kPoints = int(2 * kLanczosLobes) * kSteps + 1;

  LanczosCumulative() {
    constexpr double h = 1.0 / kSteps;
    values_[0] = 0.0;
    for (int i = 0; i < kPoints; ++i) slopes_[i] = Lanczos3(Position(i));
    for (int i = 1; i < kPoints; ++i) {
      const double a = Position(i - 1);
      constexpr int kIntervals = 16;
      double sum = Lanczos3(a) + Lanczos3(a + h);
      for (int k = 1; k < kIntervals; ++k) sum += (k % 2 ? 4.0 : 2.0) * Lanczos3(a + k * h / kIntervals);
      values_[i] = values_[i - 1] + sum * h / kIntervals / 3.0;
    }
  }

  double operator()(double x) const {
    if (x <= -kLanczosLobes) return 0.0;
    if (x >= kLanczosLobes) return values_[kPoints - 1];
    const double u = (x + kLanczosLobes) * kSteps;
    const int i = std::min(int(u), kPoints - 2);
    const double t = u - i, h = 1.0 / kSteps;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * values_[i] + (t3 - 2 * t2 + t) * h * slopes_[i] +
           (-2 * t3 + 3 * t2) * values_[i + 1] + (t3 - t2) * h * slopes_[i + 1];
  }

 private:
  static double Position(int i) { return -kLanczosLobes + double(i) / kSteps; }
  double values_[kPoints];
  double slopes_[kPoints];  // the kernel at each point
};

double LanczosMass(double a, double b) {
  static const LanczosCumulative cumulative;
  return cumulative(b) - cumulative(a);
}

// kind, name, support, mass
constexpr FilterKernel kKernels[] = {
    {FilterKind::kBox, "box", 0.5, &BoxMass},
    {FilterKind::kTent, "tent", 1.0, &TentMass},
    {FilterKind::kLanczos3, "lanczos3", kLanczosLobes, &LanczosMass},
};
static_assert(std::size(kKernels) == std::size_t(FilterKind::kLanczos3) + 1);
constexpr bool RowsFollowTheEnum() {
  for (std::size_t i = 0; i < std::size(kKernels); ++i)
    if (std::size_t(kKernels[i].kind) != i) return false;
  return true;
}
static_assert(RowsFollowTheEnum(), "Kernel() indexes the table by kind");

}  // namespace

const FilterKernel& Kernel(FilterKind kind) { return kKernels[std::size_t(kind)]; }

const FilterKernel* FindKernel(std::string_view name) {
  for (const FilterKernel& k : kKernels)
    if (k.name == name) return &k;
  return nullptr;
}

}  // namespace cook
