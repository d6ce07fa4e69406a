// ImageMagick (Debian imagemagick) as an independent decoder: our files go in, its RGBA pixels come out.
#pragma once

#include <optional>
#include <string>

#include "tests/support/image_bytes.h"

// ImageMagick's own program (/usr/bin/magick or /usr/bin/convert-im6.q16: a `convert` found on
// PATH may be something else), or empty when none is installed.
std::string ImageMagickProgram();
inline bool HaveImageMagick() { return !ImageMagickProgram().empty(); }
// Every image of the file (each face of a cube map, each slice of a volume), one after the other,
// as RGBA (4 bytes a pixel, rows top-down); nothing when ImageMagick refuses the file.
std::optional<Bytes> DecodeWithImageMagick(const std::string& path);
