// Any bytes through the whole reader chain; then every byte of every level and face and of the
// palette is read, so a record that points outside its memory shows up under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imageio/image_limits.h"
#include "imageio/loaded_image.h"
#include "pixel/format_table.h"

namespace {

std::uint32_t Touch(const std::uint8_t* bytes, std::uint64_t count) {
  std::uint32_t sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

std::uint32_t TouchLevel(const imageio::LoadedImage& level) {
  // Rows of blocks for DXT levels, as the DDS reader lays them out.
  const std::uint64_t rows =
      pixel::StorageRows(static_cast<std::uint32_t>(level.format), static_cast<std::uint32_t>(level.bottom));
  std::uint32_t sum = Touch(level.pixels, rows * level.pitch);
  if (level.palette != nullptr) sum += Touch(reinterpret_cast<const std::uint8_t*>(level.palette), 256 * 4);
  return sum;
}

}  // namespace

// Headers announcing huge images are cheap to write and slow to decode; a 16 MiB limit keeps the
// fuzzer on the parsing paths without changing which paths exist.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  imageio::ImageLimits limits = imageio::kDefaultImageLimits;
  limits.maxMemory = std::uint64_t{16} << 20;
  imageio::SetImageLimits(limits);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0xFFFFFFFFu) return 0;  // the loader never passes empty data
  // A private copy, so reads past the input's end are caught even where the fuzzer's buffer is larger.
  std::vector<std::uint8_t> bytes(data, data + size);
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  if (image.ReadImage(bytes.data(), static_cast<std::uint32_t>(size), &info) != S_OK) return 0;
  volatile std::uint32_t sink = 0;
  for (const imageio::LoadedImage* face = &image; face != nullptr; face = face->nextFace)
    for (const imageio::LoadedImage* level = face; level != nullptr; level = level->nextLevel)
      sink = sink + TouchLevel(*level);
  return 0;
}
