// The DDS description of each format of the format table: its pixel format block (dds_layout.h).
// How a format's rows are stored (pixels, pairs or blocks) and its DXGI numbers are the format
// table's.
#pragma once

#include <cstdint>
#include <optional>

#include "imageio/dds_layout.h"

namespace imageio {

// Pixel format block of a format-table code (legacy or pipeline row), or nullopt for a code the
// table does not have or a format only the DX10 header can name (FormatDesc::legacyDds: BC7).
std::optional<DdsPixelFormat> DescribeDdsFormat(std::uint32_t code);

}  // namespace imageio
