// The formats whose pixels are whole bytes of red, green, blue and alpha: where each channel sits,
// for decoding and encoding by byte shuffles instead of the float codecs. Internal to cook/.
#pragma once

#include <cstdint>

#include "api/d3d8.h"
#include "pixel/format_table.h"

namespace cook {

struct ByteLayout {
  static constexpr int kNone = -1;  // no alpha byte: decodes as 255, encodes as the codec's 0 (X8R8G8B8)
  std::uint32_t code;
  std::uint32_t bytes;
  int red, green, blue, alpha;
};

// clang-format off
inline constexpr ByteLayout kByteLayouts[] = {
    // code                   bytes  R  G  B  A
    {D3DFMT_A8R8G8B8,         4,     2, 1, 0, 3},
    {D3DFMT_X8R8G8B8,         4,     2, 1, 0, ByteLayout::kNone},
    {D3DFMT_R8G8B8,           3,     2, 1, 0, ByteLayout::kNone},
    {pixel::kFormatA8B8G8R8,  4,     0, 1, 2, 3},
};
// clang-format on

constexpr const ByteLayout* FindByteLayout(std::uint32_t code) {
  for (const ByteLayout& layout : kByteLayouts)
    if (layout.code == code) return &layout;
  return nullptr;
}

}  // namespace cook
