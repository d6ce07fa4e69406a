// Size arithmetic that refuses to wrap: every buffer size in the library is computed through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cook/cook_error.h"

namespace cook {

// a * b, or CookError naming what was being sized when the product does not fit a size_t.
inline std::size_t CheckedMultiply(std::size_t a, std::size_t b, const char* what) {
  std::size_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) throw CookError(std::string(what) + ": size overflows");
  return product;
}

}  // namespace cook
