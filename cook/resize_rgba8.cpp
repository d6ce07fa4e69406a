/*
 * Resizes 8-bit RGBA surfaces. A single image kept at depth 1 is filtered straight from its bytes
 * through a decoding row source. Volumes, or any depth change, decode every slice to floats, run
 * FilterSurface and encode each result slice back to bytes.
 */
#include "cook/resize_rgba8.h"

#include "cook/row_source.h"

namespace cook {

Rgba8Surface ResizeRgba8(const Rgba8Surface& source, ColorSpace space, Size3 size, const SurfaceFilter& filter) {
  for (const Rgba8Image& s : source) CheckRgba8Image(s);
  Rgba8Surface result;
  if (source.size() == 1 && size.depth == 1) {
    const Rgba8Image& image = source[0];
    bool translucent = false;
    // Alpha is scanned first so FilterRows knows whether the image is translucent; the scan stops
    // at the first alpha below 255.
    for (std::size_t i = 3; i < image.bytes.size() && !translucent; i += kChannels) translucent = image.bytes[i] != 255;
    // The bytes are packed, so the stride is width * 4; this path does not ask the row source to
    // renormalise.
    const Rgba8Rows rows(image.bytes.data(), image.width, image.height, std::size_t(image.width) * kChannels, space,
                         false);
    result.push_back(Rgba8ImageFromImage(FilterRows(rows, translucent, size.width, size.height, filter), space));
    return result;
  }
  Surface decoded;
  for (const Rgba8Image& s : source) decoded.push_back(ImageFromRgba8Image(s, space));
  for (const Image& slice : FilterSurface(decoded, size.width, size.height, size.depth, filter))
    result.push_back(Rgba8ImageFromImage(slice, space));
  return result;
}

}  // namespace cook
