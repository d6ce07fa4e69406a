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

// Composite Simpson over the part of [a, b] inside the support; the kernel is smooth there, and 32
// intervals over at most one pixel's footprint put the error far below a float weight's precision.
double LanczosMass(double a, double b) {
  a = std::max(a, -kLanczosLobes);
  b = std::min(b, kLanczosLobes);
  if (!(a < b)) return 0.0;
  constexpr int kIntervals = 32;
  const double h = (b - a) / kIntervals;
  double sum = Lanczos3(a) + Lanczos3(b);
  for (int i = 1; i < kIntervals; ++i) sum += (i % 2 ? 4.0 : 2.0) * Lanczos3(a + i * h);
  return sum * h / 3.0;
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
