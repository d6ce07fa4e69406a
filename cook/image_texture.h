// Images read through the front door (imageio/any_image.h) as the texture the pipeline takes: every
// face of a cube map and every slice of a volume, level 0 decoded to 8-bit RGBA through the
// format's door (pixel/rgba_doors.h), as the rest of the system decodes it: a P8 image through its
// palette, a DXT image through the legacy block decoder, the pipeline's block rows through the BCn
// decoders.
#pragma once

#include "cook/rgba8.h"
#include "cook/texture.h"
#include "imageio/any_image.h"
#include "pixel/pixel_box.h"

namespace cook {

// Every slice of the box's work box, one image each. The caller owns the result; the box's memory
// is only read. Throws CookError for a format that does not decode to colour or an inverted box.
Rgba8Surface DecodeSurface(const pixel::PixelBox& box);

// The texture an image holds: one face (a plain texture, or a volume's slices) or a cube map's six;
// further levels are not read, the pipeline makes its own. Throws CookError for a face count that is
// neither and for a volume that is also a cube map (nothing is dropped silently).
Rgba8Texture TextureFromImage(const imageio::AnyImage& image);

// An HDR source's float pixels (imageio/float_image.h) as a plain float texture; the caller owns it.
// Throws CookError for a size an Image does not take.
FloatTexture FloatTextureFromImage(const imageio::FloatImage& image);

// A 16-bit source's samples (imageio/png16_reader.h) as a plain float texture, colour decoded from
// the colour space through the exact curve (double precision); the caller owns the result.
FloatTexture FloatTextureFromRgba16(const imageio::Rgba16Image& image, ColorSpace space);

// An 8-bit texture (taken) as a float one, colour decoded from the colour space: the float pipeline's
// view of an LDR source written into a float row. The caller owns the result.
FloatTexture FloatTextureFromRgba8(Rgba8Texture texture, ColorSpace space);

}  // namespace cook
