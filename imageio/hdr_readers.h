// The readers of HDR sources, which the front door (any_image.h) tries before the reader chain:
// their pixels are linear floats (float_image.h), which no record of the chain can hold. Each takes
// a whole file in `bytes` (the caller's, only read) and fills *image: S_OK, or a failure whose
// reason, prefixed by the container ("Radiance: ..."), LastFailure() holds (base/failure.h).
#pragma once

#include <cstdint>
#include <span>

#include "api/win32.h"
#include "imageio/float_image.h"

namespace imageio {

// A Radiance picture starts with a "#?" line ("#?RADIANCE", "#?RGBE").
bool HasRadianceSignature(std::span<const std::uint8_t> bytes);
HRESULT ReadRadiance(std::span<const std::uint8_t> bytes, FloatImage* image);

// An OpenEXR file starts with its four-byte magic number.
bool HasOpenExrMagic(std::span<const std::uint8_t> bytes);
HRESULT ReadOpenExr(std::span<const std::uint8_t> bytes, FloatImage* image);

}  // namespace imageio
