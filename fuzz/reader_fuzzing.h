// What the reader fuzz targets share: the image limits they run under, and a walk that reads every
// byte a reader's records claim (each level's rows, in blocks for block formats, and the palette) so
// that a record pointing outside its memory shows up under AddressSanitizer.
#pragma once

#include <cstdint>

#include "imageio/image_limits.h"
#include "imageio/loaded_image.h"
#include "pixel/format_table.h"

namespace fuzz {

// Headers announcing huge images are cheap to write and slow to decode; a 16 MiB limit keeps the
// fuzzer on the parsing paths without changing which paths exist.
inline void LimitDecodedMemory() {
  imageio::ImageLimits limits = imageio::kDefaultImageLimits;
  limits.maxMemory = std::uint64_t{16} << 20;
  imageio::SetImageLimits(limits);
}

inline std::uint32_t Touch(const std::uint8_t* bytes, std::uint64_t count) {
  std::uint32_t sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

inline std::uint32_t TouchLevel(const imageio::LoadedImage& level) {
  // Every row of the table, the pipeline's too (an unlisted code answers as 32-bit pixels).
  const pixel::FormatDesc* row = pixel::FindAnyFormat(static_cast<std::uint32_t>(level.format));
  const std::uint64_t rows = row != nullptr ? pixel::StorageRows(*row, static_cast<std::uint32_t>(level.bottom))
                                            : static_cast<std::uint64_t>(level.bottom);
  std::uint32_t sum = Touch(level.pixels, rows * level.pitch);
  if (level.palette != nullptr) sum += Touch(reinterpret_cast<const std::uint8_t*>(level.palette), 256 * 4);
  return sum;
}

// Every level of every face.
inline void TouchRecords(const imageio::LoadedImage& image) {
  volatile std::uint32_t sink = 0;
  for (const imageio::LoadedImage* face = &image; face != nullptr; face = face->nextFace)
    for (const imageio::LoadedImage* level = face; level != nullptr; level = level->nextLevel)
      sink = sink + TouchLevel(*level);
}

}  // namespace fuzz
