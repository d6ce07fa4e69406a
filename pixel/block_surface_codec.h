// The surface codec of the block rows (DXT1 to DXT5, and the BCn rows such as ATI1 and ATI2): bridges
// the row-by-row conversion pipeline and 4x4 blocks.
//
// It caches one block row (four pixel rows across the work box widened to whole blocks) as
// ColorValues, decodes a whole block row when one of its rows is read, and encodes it when the
// pipeline moves to another block row or the codec is destroyed (grouped_codec.h). DXT1 to DXT5
// keep the legacy block codec (dxt/); the other block rows use the BCn codec their row names, its
// encoder at the default options. Premultiplied rows (DXT2, DXT4) multiply colour by alpha when
// encoding and divide it out when decoding. Surfaces one or two pixels wide or high are padded to
// whole blocks by repeating their pixels.
#pragma once

#include <memory>

#include "pixel/pixel_box.h"
#include "pixel/pixel_codec.h"

namespace pixel {

// A new codec for a box of a block row, or null for another format. The caller owns it; the codec
// keeps box.bits (not owned) for its lifetime. A codec whose row cache could not be allocated is
// still returned: its row operations then do nothing.
std::unique_ptr<PixelCodec> MakeBlockSurfaceCodec(const PixelBox& box);

}  // namespace pixel
