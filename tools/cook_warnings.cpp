#include "tools/cook_warnings.h"

#include <cstdlib>
#include <utility>

#include "cook/level_encode.h"
#include "pixel/format_table.h"

namespace tools {

namespace {

// The warning for a chain shorter than --levels asked: the chain stops at one texel a side.
std::string ShortChainWarning(const CookSettings& settings, const cook::CookedTexture& cooked) {
  const std::vector<cook::Rgba8Surface>& levels = cooked.faces[0];
  const std::uint32_t asked = settings.pipeline.levels;
  if (asked == 0 || levels.size() >= asked) return {};
  const cook::Rgba8Surface& top = levels[0];
  std::string size = std::to_string(top[0].width) + "x" + std::to_string(top[0].height);
  if (cooked.shape == cook::TextureShape::kVolume) size += "x" + std::to_string(top.size());
  return "asked for " + std::to_string(asked) + " levels, got " + std::to_string(levels.size()) + ": the chain of a " +
         size + " texture ends at one texel a side";
}

// The warning for alpha the format cannot hold: none at all, or one bit (0 or 255). It counts the
// texels of level 0 (every face and slice) whose alpha changes by more than 1/255.
std::string AlphaLossWarning(const cook::CookedTexture& cooked, std::uint32_t format) {
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(format);
  if (!cooked.translucent || row.alphaBits > 1) return {};
  const auto changes = [&row](std::uint8_t alpha) { return row.alphaBits == 0 ? alpha < 254 : alpha > 1 && alpha < 254; };
  std::uint64_t changed = 0;
  for (const std::vector<cook::Rgba8Surface>& face : cooked.faces)
    for (const cook::Rgba8Image& slice : face[0])
      for (std::size_t alpha = 3; alpha < slice.bytes.size(); alpha += 4) changed += changes(slice.bytes[alpha]);
  if (changed == 0) return {};
  return std::string(row.alphaBits == 0 ? "alpha dropped: " : "alpha reduced to one bit: ") + std::to_string(changed) +
         " texel(s) of level 0 change by more than 1/255 in " + std::string(row.name) +
         "; A8R8G8B8, BC3 or BC7 keep it (--no-alpha makes the texture opaque without this warning)";
}


// The texels of level 0 (every face and slice) for which `differs` holds, given the cooked texel
// and the one the format gives back (bytes R, G, B, A).
template <class Differs>
std::uint64_t CountThroughFormat(const cook::CookedTexture& cooked, const cook::LevelEncoding& encoding, Differs differs) {
  std::uint64_t count = 0;
  for (const std::vector<cook::Rgba8Surface>& face : cooked.faces) {
    const cook::EncodedLevel encoded = cook::EncodeLevel(face[0], encoding);
    for (std::uint32_t z = 0; z < encoded.depth; ++z) {
      const cook::Rgba8Image back = cook::DecodeLevelSlice(encoded, encoding.format, z);
      const std::vector<std::uint8_t>& source = face[0][z].bytes;
      for (std::size_t at = 0; at < source.size(); at += 4) count += differs(&source[at], &back.bytes[at]);
    }
  }
  return count;
}

bool ColourDiffers(const std::uint8_t* a, const std::uint8_t* b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > 1) return true;
  return false;
}

std::string Texels(std::uint64_t count, const pixel::FormatDesc& row) {
  return std::to_string(count) + " texel(s) of level 0 change by more than 1/255 in " + std::string(row.name);
}

// Colour a plain format holds less of than 8 bits a channel: fewer bits, luminance, or none.
std::string PlainColourWarning(const CookSettings& settings, const cook::CookedTexture& cooked,
                               const pixel::FormatDesc& row) {
  const bool luminance = row.formatClass == pixel::kClassLuminance;
  const bool none = !luminance && row.redBits + row.greenBits + row.blueBits == 0;
  if (!luminance && !none && row.redBits >= 8 && row.greenBits >= 8 && row.blueBits >= 8) return {};
  const std::uint64_t changed = CountThroughFormat(cooked, {row.code, settings.blocks, cooked.translucent}, &ColourDiffers);
  if (changed == 0) return {};
  if (luminance) return "colour became luminance: " + Texels(changed, row) + "; A8R8G8B8 or BC7 keep colour";
  if (none) return "colour dropped: " + Texels(changed, row) + "; A8R8G8B8 or BC7 keep colour";
  return "colour depth reduced to " + std::to_string(row.redBits) + "-" + std::to_string(row.greenBits) + "-" +
         std::to_string(row.blueBits) + " bits: " + Texels(changed, row) + "; A8R8G8B8 or BC7 keep 8 bits";
}

// The channels a one- or two-channel block format leaves out, when they hold something: BC4 keeps
// red (grey input loses nothing), BC5 red and green (blue is a normal map's rebuilt z).
std::string DroppedChannelWarning(const CookSettings& settings, const cook::CookedTexture& cooked,
                                  const pixel::FormatDesc& row) {
  const bool oneChannel = row.code == pixel::kFormatAti1;
  if ((!oneChannel && row.code != pixel::kFormatAti2) || (!oneChannel && settings.pipeline.normalMap)) return {};
  std::uint64_t changed = 0;
  std::uint8_t lowBlue = 255, highBlue = 0;
  for (const std::vector<cook::Rgba8Surface>& face : cooked.faces)
    for (const cook::Rgba8Image& slice : face[0])
      for (std::size_t at = 0; at < slice.bytes.size(); at += 4) {
        const std::uint8_t* texel = &slice.bytes[at];
        changed += oneChannel && (std::abs(texel[1] - texel[0]) > 1 || std::abs(texel[2] - texel[0]) > 1);
        lowBlue = std::min(lowBlue, texel[2]), highBlue = std::max(highBlue, texel[2]);
      }
  if (oneChannel) return changed == 0 ? "" : "green and blue dropped: " + std::to_string(changed) +
                                                 " texel(s) of level 0 are not grey, and ATI1 (BC4) keeps red only";
  if (highBlue - lowBlue <= 1) return {};
  return std::string("blue dropped: ATI2 (BC5) keeps red and green only (--normal-map rebuilds z from them)");
}

std::string ColourLossWarning(const CookSettings& settings, const cook::CookedTexture& cooked, std::uint32_t format) {
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(format);
  return row.storage == pixel::FormatStorage::kBlock ? DroppedChannelWarning(settings, cooked, row)
                                                    : PlainColourWarning(settings, cooked, row);
}

}  // namespace

std::vector<std::string> CookWarnings(const CookSettings& settings, const cook::CookedTexture& cooked,
                                      std::uint32_t format) {
  std::vector<std::string> warnings;
  for (std::string warning : {ShortChainWarning(settings, cooked), AlphaLossWarning(cooked, format),
                              ColourLossWarning(settings, cooked, format)})
    if (!warning.empty()) warnings.push_back(std::move(warning));
  return warnings;
}

}  // namespace tools
