// The whole-process BC7 row of our encoder (bench/bc7_goals.py runs it beside bc7enc): a PNG read
// with libpng, encoded to BC7 on one core (or THREADS workers), written as a DX10 DDS.
//
// Usage: bc7_process IN.png OUT.dds fast|normal|high [THREADS]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "bench/bcn/block_dds.h"

namespace {

// Returns 1, so main can pass the result on as the exit status.
int Fail(const std::string& message) {
  std::fprintf(stderr, "bc7_process: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return Fail("usage: bc7_process IN.png OUT.dds fast|normal|high [THREADS]");
  constexpr const char* kLevels[] = {"fast", "normal", "high"};
  bcn::Options options;
  // The index found becomes the Quality by a cast, so kLevels must list the levels in the enum's
  // order.
  int level = 0;
  while (level < 3 && std::strcmp(argv[3], kLevels[level]) != 0) ++level;
  if (level == 3) return Fail(std::string("unknown quality ") + argv[3] + ".");
  options.quality = static_cast<bcn::Quality>(level);
  // Without a fifth argument the encoder runs on one thread.
  options.threads = argc == 5 ? static_cast<unsigned>(std::atoi(argv[4])) : 1;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) return Fail(std::string(argv[1]) + " cannot be read.");
  // The format is set after begin_read so that finish_read converts any PNG to 8-bit RGBA,
  // matching the 4-byte stride of the view.
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE depends on the format just set, so it must come after it.
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for tightly packed rows.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    return Fail(std::string(argv[1]) + " does not decode.");

  std::vector<std::uint8_t> blocks(bcn::EncodedBytes(bcn::Format::kBC7, image.width, image.height));
  const bcn::ImageView view{rgba.data(), image.width, image.height, std::size_t(image.width) * 4};
  const std::string error = bcn::EncodeImage(view, bcn::Format::kBC7, options, blocks.data(), blocks.size());
  if (!error.empty()) return Fail(error);
  const std::vector<std::uint8_t> file = BlockDds("DX10", 98, image.width, image.height, blocks);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return Fail(std::string(argv[2]) + " cannot be written.");
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // fclose is checked too, because buffered data may only fail when it is flushed at close.
  if (std::fclose(out) != 0 || !written) return Fail(std::string(argv[2]) + " was not written whole.");
  return 0;
}
