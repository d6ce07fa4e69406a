// Any bytes through the tool's .astc reader; then every byte its record claims is read, and the
// blocks go through the RGBA doors, so Arm's decoder meets whatever blocks the file holds (error
// blocks, reserved modes, void extents) under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/reader_fuzzing.h"
#include "imageio/astc_file.h"
#include "imageio/loaded_image.h"
#include "pixel/pixel_box.h"
#include "pixel/rgba_doors.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LimitDecodedMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A private copy of exactly the input, so a read past its end is caught: the record points into it.
  const std::vector<std::uint8_t> bytes(data, data + size);
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  if (imageio::ReadAstcFile(std::span<const std::uint8_t>(bytes), image, &info) != S_OK) return 0;
  fuzz::TouchRecords(image);
  // The data is exactly the blocks, at most 144 texels a 16-byte block: the pixels stay near the input's size.
  std::vector<std::uint8_t> rgba(std::size_t{info.width} * info.height * 4);
  const pixel::PixelBox box =
      pixel::SurfaceBox(image.pixels, static_cast<std::uint32_t>(image.format), image.pitch, info.width, info.height);
  pixel::DecodeToRgba8(box, rgba.data(), std::size_t{info.width} * 4);
  return 0;
}
