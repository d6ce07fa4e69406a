// Row buffers of ColorValue for the conversion paths.
#pragma once

#include <cstdint>
#include <memory>

#include "pixel/color_value.h"

namespace pixel {

// Gives a row back to the thread that releases it: each thread keeps a few megabytes of released
// rows and hands them out again, so the bands of one mip level after another reuse memory that is
// already paged in instead of the allocator returning it to the system and faulting it in anew.
struct RowRelease {
  void operator()(ColorValue* row) const noexcept;
};

using RowBuffer = std::unique_ptr<ColorValue[], RowRelease>;

// n entries of transparent black, owned by the caller; null when memory runs out.
RowBuffer AllocRow(std::uint64_t n);

}  // namespace pixel
