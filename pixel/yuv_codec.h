// The UYVY and YUY2 codec: pixels stored in pairs that share their colour difference samples.
//
// It caches one row of the work box, widened to whole pairs, as ColorValues: DecodeRow fills
// the cache from memory, EncodeRow fills it from the caller, and a dirty row is written back as
// pairs when another row is needed or the codec is destroyed. Colour is ITU-R BT.601 studio
// range (luma 16-235, colour difference 16-240 around 128); a pair's Cb and Cr come from its even
// pixel alone, and alpha is not stored. A box that starts or ends inside a pair reads the row
// first, so the pixel outside the box survives (re-encoded).
#pragma once

#include <memory>

#include "pixel/pixel_box.h"
#include "pixel/pixel_codec.h"

namespace pixel {

// A new codec for a UYVY or YUY2 box, or null for another format. The caller owns it; the codec
// keeps box.bits (not owned) for its lifetime. A codec whose row cache could not be allocated is
// still returned: its row operations then do nothing.
std::unique_ptr<PixelCodec> MakeYuvCodec(const PixelBox& box);

}  // namespace pixel
