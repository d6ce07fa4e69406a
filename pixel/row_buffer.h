// Row buffers of ColorValue for the conversion paths.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "pixel/color_value.h"

namespace pixel {

using RowBuffer = std::unique_ptr<ColorValue[]>;

// n entries of transparent black, owned by the caller; null when memory runs out.
inline RowBuffer AllocRow(std::uint64_t n) {
  if (n > (std::uint64_t(1) << 40) / sizeof(ColorValue)) return nullptr;  // no real image needs this
  return RowBuffer(new (std::nothrow) ColorValue[n]());
}

}  // namespace pixel
