// Any bytes through the HDR readers: OpenEXR's magic number to the OpenEXR library, everything else
// to our Radiance reader (which refuses bytes without its "#?" line at once). Every float of an
// image that was read is then summed, so an image smaller than its stated size shows up under
// AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/reader_fuzzing.h"
#include "imageio/hdr_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LimitDecodedMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A private copy of exactly the input, so a read past its end is caught.
  const std::vector<std::uint8_t> bytes(data, data + size);
  imageio::FloatImage image;
  const std::span<const std::uint8_t> file(bytes);
  const HRESULT hr =
      imageio::HasOpenExrMagic(file) ? imageio::ReadOpenExr(file, &image) : imageio::ReadRadiance(file, &image);
  if (hr != S_OK) return 0;
  volatile float sink = 0;
  for (std::size_t i = 0; i < std::size_t{image.width} * image.height * 4; ++i) sink = sink + image.rgba[i];
  return 0;
}
