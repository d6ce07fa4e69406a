// Independent decoders run as separate processes: Pillow (Debian's python3-pil, through
// /usr/bin/python3: a PATH python3 may be another installation) and ImageMagick (its own binary,
// /usr/bin/magick or /usr/bin/convert-im6.q16: a `convert` on the PATH may be something else). Each gives a
// file's pixels as RGBA bytes (rows top-down), or nothing when the decoder is missing or refuses the file.
#pragma once

#include <optional>
#include <string>

#include "tests/support/image_bytes.h"

namespace foreign {

// The interpreter that carries Pillow.
inline constexpr const char* kPython = "/usr/bin/python3";

bool HavePillow();
// The ImageMagick program to run, or empty when none is installed.
std::string ImageMagick();
inline bool HaveImageMagick() { return !ImageMagick().empty(); }

// The first image of the file (Pillow reads one face of a cube map and one slice of a volume).
std::optional<Bytes> DecodeWithPillow(const std::string& path);
// The bytes written to a temporary file named `name`, decoded with Pillow; the file is removed afterwards.
std::optional<Bytes> DecodeBytesWithPillow(const std::string& name, const Bytes& file);
// Every image of the file, one after the other (ImageMagick reads each face of a cube map).
std::optional<Bytes> DecodeWithImageMagick(const std::string& path);

}  // namespace foreign
