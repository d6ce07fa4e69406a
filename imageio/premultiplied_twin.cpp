/*
 * Scans the format table for a premultiplied row sharing the straight row's nonzero DXGI number,
 * else returns it.
 */
#include "imageio/premultiplied_twin.h"

namespace imageio {

const pixel::FormatDesc& PremultipliedTwin(const pixel::FormatDesc& straight) {
  for (const pixel::FormatDesc* row = pixel::AllFormatsBegin(); row != pixel::AllFormatsEnd(); ++row)
    if (row->premultiplied && row->dxgi.plain != 0 && row->dxgi.plain == straight.dxgi.plain) return *row;
  return straight;
}

}  // namespace imageio
