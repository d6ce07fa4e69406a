// The premultiplied row of a straight one, for the containers that name a format by a number the
// two share (DXGI, VkFormat) and say premultiplied apart (the DX10 alpha mode, the KTX2
// descriptor's flag).
#pragma once

#include "pixel/format_table.h"

namespace imageio {

// The premultiplied row with the straight row's container numbers (DXT2 of DXT3, DXT4 of DXT5);
// the row itself when it has none.
const pixel::FormatDesc& PremultipliedTwin(const pixel::FormatDesc& straight);

}  // namespace imageio
