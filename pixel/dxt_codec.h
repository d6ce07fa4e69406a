// The DXT1-DXT5 surface codec: bridges the row-by-row conversion pipeline and 4x4 blocks.
//
// It caches one block row (four pixel rows across the work box widened to whole blocks) as
// ColorValues, decodes a whole block row when one of its rows is read, and encodes it with the
// block codec when the pipeline moves to another block row or the codec is destroyed. DXT2 and
// DXT4 hold premultiplied colour. Surfaces one or two pixels wide or high are padded to whole
// blocks by repeating their pixels. Blocks that the work box covers only in part are read before
// they are encoded, in both directions, so the pixels outside the box keep their values (as far
// as re-encoding a block allows).
#pragma once

#include <memory>

#include "pixel/pixel_box.h"
#include "pixel/pixel_codec.h"

namespace pixel {

// A new codec for a DXT1-DXT5 box, or null for another format. The caller owns it; the codec
// keeps box.bits (not owned) for its lifetime. A codec whose row cache could not be allocated is
// still returned: its row operations then do nothing.
std::unique_ptr<PixelCodec> MakeDxtCodec(const PixelBox& box);

}  // namespace pixel
