// The run-length decoders alone: the input's first byte picks RLE8, RLE4 or TGA packets, the next
// four give the output size, the rest is the stream. Reaches deep stream states faster than
// going through whole headers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imageio/dib_rle.h"
#include "imageio/loaded_image.h"
#include "imageio/readers.h"

namespace {

// An 18-byte TGA header for a run-length image of the given size and depth around the stream.
std::vector<std::uint8_t> TgaAround(const std::uint8_t* stream, std::size_t size, std::uint8_t width,
                                    std::uint8_t height, std::uint8_t shape) {
  static constexpr std::uint8_t kDepths[] = {8, 15, 16, 24, 32};
  const std::uint8_t depth = kDepths[shape % 5];
  const std::uint8_t type = depth == 8 ? 11 : 10;  // run-length grey or true-colour
  std::vector<std::uint8_t> file = {0, 0, type, 0,     0, 0,      0, 0,     0,
                                    0, 0, 0,    width, 0, height, 0, depth, static_cast<std::uint8_t>((shape & 0x30))};
  file.insert(file.end(), stream, stream + size);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t mode = data[0];
  const std::uint8_t width = static_cast<std::uint8_t>(data[1] | 1), height = static_cast<std::uint8_t>(data[2] | 1);
  const std::uint8_t shape = data[3];
  std::vector<std::uint8_t> stream(data + 5, data + size);
  if (mode % 3 < 2) {
    const std::uint32_t pitch = (width + 3u) & ~3u;
    std::vector<std::uint8_t> pixels(std::size_t{pitch} * height);
    imageio::DecodeDibRle(mode % 3 == 0 ? imageio::DibRleKind::kRle8 : imageio::DibRleKind::kRle4, stream.data(),
                          stream.size(), pixels.data(), pitch, width, height);
    return 0;
  }
  std::vector<std::uint8_t> file = TgaAround(stream.data(), stream.size(), width, height, shape);
  imageio::LoadedImage image;
  imageio::ReadTga(image, file.data(), static_cast<std::uint32_t>(file.size()));
  return 0;
}
