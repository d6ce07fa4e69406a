// Image records from the readers (imageio::LoadedImage) decoded to 8-bit RGBA for the pipeline,
// through the format's door (pixel/rgba_doors.h), as the rest of the system decodes it: a P8 record
// through its palette, a DXT record through the legacy block decoder, the pipeline's block rows
// through the BCn decoders.
#pragma once

#include <cstdint>

#include "cook/rgba8.h"
#include "cook/texture.h"
#include "imageio/loaded_image.h"

namespace cook {

// The top level of one record (its rectangle left..right x top..bottom). The caller owns the
// result; the record is only read. Throws CookError for a format that does not decode to colour.
Rgba8Image DecodeRecord(const imageio::LoadedImage& record);

// The texture a reader's image holds: one face (a plain texture) or a cube map's six (the records
// on the face chain); further levels are not read, the pipeline makes its own. Throws CookError for
// a face count that is neither (nothing is dropped silently).
Rgba8Texture TextureFromImage(const imageio::LoadedImage& image);

// True when some pixel's alpha is below 255.
bool IsTranslucent(const Rgba8Texture& texture);

}  // namespace cook
