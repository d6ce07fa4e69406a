// The format table: name and block codec of each format, in Format order (block sizes: bcn.h).
#include "bcn/block_codecs.h"

namespace bcn {
namespace {

struct FormatRow {
  const char* name;
  void (*encode)(const std::uint8_t* rgba, const Options& options, std::uint8_t* out);
  void (*decode)(const std::uint8_t* block, std::uint8_t* rgba);
};

// clang-format off
constexpr FormatRow kFormats[] = {
    // name  encode       decode
    {"BC1",  &EncodeBC1,  &DecodeBC1},
    {"BC1a", &EncodeBC1a, &DecodeBC1},
    {"BC2",  &EncodeBC2,  &DecodeBC2},
    {"BC3",  &EncodeBC3,  &DecodeBC3},
    {"BC4",  &EncodeBC4,  &DecodeBC4},
    {"BC5",  &EncodeBC5,  &DecodeBC5},
    {"BC7",  &EncodeBC7,  &DecodeBC7},
};
// clang-format on
static_assert(sizeof(kFormats) / sizeof(kFormats[0]) == kFormatCount, "one row per Format");

const FormatRow& Row(Format format) { return kFormats[static_cast<int>(format)]; }

}  // namespace

const char* FormatName(Format format) { return Row(format).name; }

void EncodeBlock(Format format, const std::uint8_t* rgba, const Options& options, std::uint8_t* out) {
  Row(format).encode(rgba, options, out);
}

void DecodeBlock(Format format, const std::uint8_t* block, std::uint8_t* rgba) { Row(format).decode(block, rgba); }

}  // namespace bcn
