#include "imageio/foreign_formats.h"

#include <cstring>
#include <string_view>

namespace imageio {

namespace {

using namespace std::string_view_literals;

struct MagicPart {
  std::uint32_t offset;
  std::string_view bytes;  // empty: nothing to match
};

struct Magic {
  MagicPart first;
  MagicPart second;
  const char* name;
};

// The Netpbm magics other than the PPM reader's "P3" and "P6" are here. A magic that a valid
// TGA header can start with ("\0\0\2\0" of CUR files) is left out: TGA has no magic of its own,
// so such bytes could be a damaged TGA file as well.
constexpr Magic kForeignMagics[] = {
    {{0, "GIF87a"sv}, {}, "GIF"},
    {{0, "GIF89a"sv}, {}, "GIF"},
    {{0, "RIFF"sv}, {8, "WEBP"sv}, "WebP"},
    {{0, "P1"sv}, {}, "PBM"},
    {{0, "P4"sv}, {}, "PBM"},
    {{0, "P2"sv}, {}, "PGM"},
    {{0, "P5"sv}, {}, "PGM"},
    {{0, "P7"sv}, {}, "PAM"},
    {{0, "PF"sv}, {}, "PFM"},
    {{0, "Pf"sv}, {}, "PFM"},
    {{0, "II*\0"sv}, {}, "TIFF"},
    {{0, "MM\0*"sv}, {}, "TIFF"},
    {{0, "8BPS"sv}, {}, "PSD"},
    {{0, "\x76\x2F\x31\x01"sv}, {}, "OpenEXR"},
    {{0, "#?RADIANCE"sv}, {}, "Radiance HDR"},
    {{0, "#?RGBE"sv}, {}, "Radiance HDR"},
    {{0, "\xABKTX 11\xBB"sv}, {}, "KTX"},
    {{0, "\xABKTX 20\xBB"sv}, {}, "KTX2"},
    {{0, "qoif"sv}, {}, "QOI"},
    {{0, "\xFF\x0A"sv}, {}, "JPEG XL"},
    {{0, "\0\0\0\x0CJXL "sv}, {}, "JPEG XL"},
    {{0, "\0\0\0\x0CjP  "sv}, {}, "JPEG 2000"},
    {{0, "\xFF\x4F\xFF\x51"sv}, {}, "JPEG 2000"},
    {{4, "ftypavif"sv}, {}, "AVIF"},
    {{4, "ftypheic"sv}, {}, "HEIF"},
    {{4, "ftypmif1"sv}, {}, "HEIF"},
    {{0, "\0\0\1\0"sv}, {}, "ICO"},
};

bool Matches(const std::uint8_t* data, std::uint32_t size, const MagicPart& part) {
  if (part.bytes.empty()) return true;  // an unused part has no bytes to compare (and no pointer)
  return size >= part.offset && size - part.offset >= part.bytes.size() &&
         std::memcmp(data + part.offset, part.bytes.data(), part.bytes.size()) == 0;
}

}  // namespace

const char* NameForeignFormat(const std::uint8_t* data, std::uint32_t size) {
  for (const Magic& magic : kForeignMagics)
    if (Matches(data, size, magic.first) && Matches(data, size, magic.second)) return magic.name;
  return nullptr;
}

}  // namespace imageio
