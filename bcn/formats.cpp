// The format table: name, block size and block codec of each format, in Format order.
#include "bcn/block_codecs.h"

namespace bcn {
namespace {

struct FormatRow {
  const char* name;
  std::uint32_t blockBytes;
  void (*encode)(const std::uint8_t* rgba, const Options& options, std::uint8_t* out);
  void (*decode)(const std::uint8_t* block, std::uint8_t* rgba);
};

// clang-format off
constexpr FormatRow kFormats[] = {
    // name   bytes  encode       decode
    {"BC1", 8, &EncodeBC1, &DecodeBC1},  {"BC1a", 8, &EncodeBC1a, &DecodeBC1}, {"BC2", 16, &EncodeBC2, &DecodeBC2},
    {"BC3", 16, &EncodeBC3, &DecodeBC3}, {"BC4", 8, &EncodeBC4, &DecodeBC4},   {"BC5", 16, &EncodeBC5, &DecodeBC5},
};
// clang-format on
static_assert(sizeof(kFormats) / sizeof(kFormats[0]) == kFormatCount, "one row per Format");

const FormatRow& Row(Format format) { return kFormats[static_cast<int>(format)]; }

}  // namespace

const char* FormatName(Format format) { return Row(format).name; }
std::uint32_t BlockBytes(Format format) { return Row(format).blockBytes; }

void EncodeBlock(Format format, const std::uint8_t* rgba, const Options& options, std::uint8_t* out) {
  Row(format).encode(rgba, options, out);
}

void DecodeBlock(Format format, const std::uint8_t* block, std::uint8_t* rgba) { Row(format).decode(block, rgba); }

}  // namespace bcn
