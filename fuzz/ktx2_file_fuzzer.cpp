// Any bytes through the tool's KTX2 reader (raw and Zstandard levels, cube maps, volumes, every
// format with a VkFormat); then every byte its records claim is read, so a record that points
// outside the file or the inflated levels shows up under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/reader_fuzzing.h"
#include "imageio/ktx2_reader.h"
#include "imageio/loaded_image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LimitDecodedMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A private copy of exactly the input, so a read past its end is caught: raw records point into it.
  const std::vector<std::uint8_t> bytes(data, data + size);
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  if (imageio::ReadKtx2File(std::span<const std::uint8_t>(bytes), image, &info, nullptr) != S_OK) return 0;
  fuzz::TouchRecords(image);
  return 0;
}
