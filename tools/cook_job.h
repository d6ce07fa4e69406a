// One cook: a texture through the pipeline (cook/), encoded in the output format and written as a
// DDS or KTX2 file (every face, slice and level) or a PNG file (one level of a plain texture).
#pragma once

#include <span>

#include "cook/texture.h"
#include "tools/batch_front_end.h"
#include "tools/cook_settings.h"

namespace tools {

// An input file's bytes (the caller's) cooked into the job's kind of output. Safe to run on several
// threads at once.
JobResult CookImage(const CookSettings& settings, const BatchJob& job, std::span<const std::uint8_t> input);

// A texture already read (the --cube assembly; taken) cooked into a file of the kind; into a float
// format through the float pipeline, its colour decoded to linear first.
JobResult CookTextureFile(const CookSettings& settings, OutputKind kind, cook::Rgba8Texture texture);

// A float texture (taken; linear values from a source of that colour space) cooked in float into a
// file of the kind, in a float format (RGBA16F unless the settings name one); an 8-bit format is
// refused. RGBA16 stores colour sRGB-encoded again when the source was.
JobResult CookFloatTextureFile(const CookSettings& settings, OutputKind kind, cook::FloatTexture texture,
                               cook::ColorSpace sourceSpace);

}  // namespace tools
