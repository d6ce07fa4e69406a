// Any bytes as a cook input, cooked with options taken from the first four bytes (the rest is the
// file): every reader and DDS shape (cube maps, volumes) the cook front end takes, through the size
// rules, resampling, alpha weighting, coverage, normal maps and swizzles, every level encoded in a
// format of the table and the first decoded back.
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "cook/cook_error.h"
#include "cook/cook_texture.h"
#include "cook/level_encode.h"
#include "fuzz/reader_fuzzing.h"
#include "pixel/format_table.h"
#include "tools/cook_input.h"

namespace {

constexpr std::size_t kOptionBytes = 4;
// Larger textures only repeat the same loops, slower under the sanitizers.
constexpr std::uint64_t kMostPixels = std::uint64_t{1} << 16;

constexpr cook::FilterKind kFilters[] = {cook::FilterKind::kBox, cook::FilterKind::kTent, cook::FilterKind::kLanczos3,
                                         cook::FilterKind::kBox};
constexpr cook::Pow2Rounding kRoundings[] = {cook::Pow2Rounding::kNone, cook::Pow2Rounding::kUp,
                                             cook::Pow2Rounding::kDown, cook::Pow2Rounding::kNearest};

// b0: filters, addressing, colour space, premultiply, normal map, coverage, two levels only;
// b1: the output format (a row of the table) and the encoder's quality; b2: the size rules;
// b3: the swizzle.
cook::CookOptions OptionsFrom(const std::uint8_t* b) {
  cook::CookOptions options;
  options.mipFilter = kFilters[b[0] & 3];
  options.resizeFilter = kFilters[(b[0] >> 1) & 3];
  options.addressing = b[0] & 4 ? cook::Addressing::kWrap : cook::Addressing::kClamp;
  options.space = b[0] & 8 ? cook::ColorSpace::kLinear : cook::ColorSpace::kSrgb;
  options.premultiply = b[0] & 16;
  options.normalMap = b[0] & 32;
  if (b[0] & 64) options.coverageReference = float(b[3]) / 255.0f;
  options.levels = b[0] & 128 ? 2 : 0;
  options.size.maxSize = b[2] & 31;
  options.size.pow2 = kRoundings[(b[2] >> 5) & 3];
  if (b[2] & 128) options.size.resize = {17, 0};
  for (std::size_t i = 0; i < 4; ++i) options.swizzle.source[i] = std::uint8_t((b[3] >> (2 * i)) & 3);
  options.threads = 1;
  return options;
}

std::uint32_t FormatFrom(std::uint8_t b) {
  const auto count = std::size_t(pixel::AllFormatsEnd() - pixel::AllFormatsBegin());
  return pixel::AllFormatsBegin()[b % count].code;
}

bool Small(const cook::Rgba8Texture& texture) {
  for (const cook::Rgba8Surface& face : texture.faces) {
    std::uint64_t pixels = 0;
    for (const cook::Rgba8Image& slice : face) pixels += std::uint64_t(slice.width) * slice.height;
    if (pixels > kMostPixels) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LimitDecodedMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size <= kOptionBytes || size > 0xFFFFFFFFu) return 0;
  cook::Rgba8Texture texture;
  if (tools::ReadCookInput(std::span(data + kOptionBytes, size - kOptionBytes), &texture)) return 0;
  if (!Small(texture)) return 0;
  const std::uint32_t format = FormatFrom(data[1]);
  if (!cook::WhyNotEncodable(format).empty()) return 0;
  try {
    const cook::CookedTexture cooked = cook::CookTexture(texture, OptionsFrom(data));
    cook::LevelEncoding encoding{format, {}, (data[1] & 0x80) != 0};
    encoding.blocks.quality = data[1] & 0x40 ? bcn::Quality::kFast : bcn::Quality::kNormal;
    encoding.blocks.threads = 1;
    for (const std::vector<cook::Rgba8Surface>& face : cooked.faces) {
      for (const cook::Rgba8Surface& level : face) {
        const cook::EncodedLevel encoded = cook::EncodeLevel(level, encoding);
        if (&level == &face.front()) cook::DecodeLevelSlice(encoded, format, 0);
      }
    }
  } catch (const cook::CookError&) {
    // Options the pipeline refuses (a normal map with premultiplied alpha) and sizes beyond the limits.
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
