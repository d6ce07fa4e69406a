// Small fixtures for the pixel tests: format rows printed by name, a converter over two test
// surfaces (tests/support/test_surface.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "api/d3d8.h"
#include "pixel/box_converter.h"
#include "pixel/format_table.h"
#include "pixel/pixel_box.h"
#include "tests/support/test_surface.h"

namespace pixel {
// Test parameters that are format rows print as the format's name.
inline void PrintTo(const FormatDesc& row, std::ostream* os) { *os << row.name; }
}  // namespace pixel

// A BoxConverter with codecs over two images, for calling one path at a time.
inline pixel::BoxConverter MakeConverter(TestSurface& dst, TestSurface& src, pixel::FilterMode filter,
                                         std::uint32_t srcKey = 0) {
  pixel::BoxConverter c;
  pixel::PixelBox d = dst.Whole();
  d.dither = filter & pixel::FilterDither;
  c.dstCodec = pixel::CreatePixelCodec(d);
  c.srcCodec = pixel::CreatePixelCodec(src.Whole(srcKey));
  c.filter = filter;
  return c;
}
