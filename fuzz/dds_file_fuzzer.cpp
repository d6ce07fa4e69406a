// Any bytes through the tool's own DDS reader (DX10 headers, cube maps, volumes, every format of
// the table); then every byte its records claim is read, so a record that points outside the file
// shows up under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/touch_records.h"
#include "imageio/dds_file_reader.h"
#include "imageio/image_limits.h"
#include "imageio/loaded_image.h"

// Headers announcing huge images are cheap to write; a 16 MiB limit keeps the fuzzer on the
// parsing paths without changing which paths exist.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  imageio::ImageLimits limits = imageio::kDefaultImageLimits;
  limits.maxMemory = std::uint64_t{16} << 20;
  imageio::SetImageLimits(limits);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  // A private copy of exactly the input, so a read past its end is caught: the records point into it.
  std::vector<std::uint8_t> bytes(data, data + size);
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  if (imageio::ReadDdsFile(bytes.data(), static_cast<std::uint32_t>(size), image, &info) != S_OK) return 0;
  fuzz::TouchRecords(image);
  return 0;
}
