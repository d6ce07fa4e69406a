// Makers of the codecs of the 22 plain formats (colour, palette, luminance and bump).
#pragma once

#include <cstdint>
#include <memory>

#include "pixel/pixel_codec.h"

// A new codec bound to the box; null when memory runs out. The caller owns it.
using CodecMaker = std::unique_ptr<PixelCodec> (*)(const PixelBox& box);

// Maker of the plain format's codec, or null when the code is not a plain format.
CodecMaker PlainCodecMaker(std::uint32_t code);
