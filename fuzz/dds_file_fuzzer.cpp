// Any bytes through the tool's own DDS reader (DX10 headers, cube maps, volumes, every format of
// the table); then every byte its records claim is read, so a record that points outside the file
// shows up under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/reader_fuzzing.h"
#include "imageio/dds_file_reader.h"
#include "imageio/loaded_image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LimitDecodedMemory();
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
