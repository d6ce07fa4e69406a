// Any bytes through the pipeline's own readers: OpenEXR's magic number to the OpenEXR library, a
// 16-bit PNG header to the 16-bit PNG reader, everything else to our Radiance reader (which refuses
// bytes without its "#?" line at once). Every value of an image that was read is then summed, so an
// image smaller than its stated size shows up under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/reader_fuzzing.h"
#include "imageio/hdr_readers.h"
#include "imageio/png16_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LimitDecodedMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A private copy of exactly the input, so a read past its end is caught.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::span<const std::uint8_t> file(bytes);
  if (imageio::IsSixteenBitPng(file)) {
    imageio::Rgba16Image deep;
    if (imageio::ReadPng16(file, &deep) != S_OK) return 0;
    volatile std::uint32_t sum = 0;
    for (std::size_t i = 0; i < std::size_t{deep.width} * deep.height * 4; ++i) sum = sum + deep.rgba[i];
    return 0;
  }
  imageio::FloatImage image;
  const HRESULT hr =
      imageio::HasOpenExrMagic(file) ? imageio::ReadOpenExr(file, &image) : imageio::ReadRadiance(file, &image);
  if (hr != S_OK) return 0;
  volatile float sink = 0;
  for (std::size_t i = 0; i < std::size_t{image.width} * image.height * 4; ++i) sink = sink + image.rgba[i];
  return 0;
}
