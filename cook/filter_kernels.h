// The resampling kernels, one table row each: box, tent and Lanczos-3.
//
// A source pixel is a box one pixel wide, so the weight a kernel gives it is the kernel's mass
// over that box, not the kernel's value at its centre: Mass(a, b) is the integral of the kernel
// from a to b, in kernel units. That makes the box filter an exact area average at any ratio
// (5 -> 2 gives taps 1, 1, 1/2) and keeps odd sizes from dropping a row or column.
#pragma once

#include <cstdint>
#include <string_view>

namespace cook {

enum class FilterKind : std::uint8_t { kBox, kTent, kLanczos3 };

struct FilterKernel {
  FilterKind kind;
  std::string_view name;
  double support;                      // the kernel is zero outside (-support, support)
  double (*mass)(double a, double b);  // integral of the kernel over [a, b], a <= b
};

const FilterKernel& Kernel(FilterKind kind);

// The kernel called name ("box", "tent", "lanczos3"), or null.
const FilterKernel* FindKernel(std::string_view name);

}  // namespace cook
