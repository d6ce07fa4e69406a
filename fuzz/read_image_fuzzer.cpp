// Any bytes through the whole reader chain; then every byte of every level and face and of the
// palette is read, so a record that points outside its memory shows up under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/reader_fuzzing.h"
#include "imageio/loaded_image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LimitDecodedMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0xFFFFFFFFu) return 0;  // the loader never passes empty data
  // A private copy, so reads past the input's end are caught even where the fuzzer's buffer is larger.
  std::vector<std::uint8_t> bytes(data, data + size);
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  if (image.ReadImage(bytes.data(), static_cast<std::uint32_t>(size), &info) != S_OK) return 0;
  fuzz::TouchRecords(image);
  return 0;
}
