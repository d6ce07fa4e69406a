/*
 * Builds the warning sentences for a texture that holds less than the convert arguments asked for,
 * and reads how many cube faces and volume slices a DDS file has. ShortfallWarnings runs four
 * checks in a fixed order: dropped faces or slices, one side given alone, a rounded size, and too
 * few levels. It keeps only the sentences that are not empty. Each check treats an argument of 0
 * or kDefault as not given. ColorKeyWarning stands apart and looks only at the key's alpha byte.
 */
#include "tools/convert_warnings.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "base/failure.h"
#include "imageio/any_image.h"
#include "imageio/dds_layout.h"

namespace tools {

namespace {

// An all-ones argument counts as not given, the same as 0 (see Given).
constexpr UINT kDefault = 0xFFFFFFFFu;

// Counts the levels of a full chain down to 1x1 as the bit width of the longer side: 256x100 gives
// 9 (256 down to 1), and 300 also gives 9.
std::uint32_t FullChain(std::uint32_t width, std::uint32_t height) {
  return static_cast<std::uint32_t>(std::bit_width(std::max(width, height)));
}

std::string Size(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// True only for a value that is neither 0 nor kDefault.
bool Given(UINT value) { return value != 0 && value != kDefault; }

// The level count wanted is the asked count if one was given, else the full chain. The warning is
// empty once the texture has at least that many levels. Example: asking 12 levels for a 512x512
// texture has a chain of 10 and gets 10, so the reason is "a 512x512 texture has 10".
std::string LevelWarning(const LoaderArguments& asked, const LoadOutcome& outcome, std::string_view profile) {
  const std::uint32_t chain = FullChain(outcome.width, outcome.height);
  const std::uint32_t wanted = Given(asked.levels) ? asked.levels : chain;
  if (outcome.levels >= wanted) return {};
  const std::string count =
      (Given(asked.levels) ? std::to_string(wanted) : "the full chain of " + std::to_string(wanted)) + " levels";
  std::string why;
  // This case comes first, so a one-level texture with a side that is not a power of two blames
  // the profile even when the asked count also exceeds the chain.
  if (outcome.levels == 1 && (!std::has_single_bit(outcome.width) || !std::has_single_bit(outcome.height)))
    why = "the " + std::string(profile) + " profile gives a texture whose sides are not powers of two one level";
  else if (wanted > chain)
    why = "a " + Size(outcome.width, outcome.height) + " texture has " + std::to_string(chain);
  else
    why = "the " + std::string(profile) + " profile gives " + std::to_string(outcome.levels);
  return "asked for " + count + ", got " + std::to_string(outcome.levels) + ": " + why +
         "; plenvora-tex cook makes every level at any size";
}

// A side that was not asked for falls back to the source's side. Example: --width 300 on a 640x480
// source that comes out 256x512 reports "rounded 300x480 to 256x512".
std::string SizeWarning(const LoaderArguments& asked, const LoadOutcome& outcome, std::string_view profile) {
  const std::uint32_t wantedWidth = Given(asked.width) ? asked.width : outcome.source.width;
  const std::uint32_t wantedHeight = Given(asked.height) ? asked.height : outcome.source.height;
  if (wantedWidth == outcome.width && wantedHeight == outcome.height) return {};
  return "the " + std::string(profile) + " profile rounded " + Size(wantedWidth, wantedHeight) + " to " +
         Size(outcome.width, outcome.height);
}

std::string OneSideWarning(const LoaderArguments& asked, const LoadOutcome& outcome) {
  // The flags are equal when both sides or neither side was given, and then there is nothing to
  // say.
  if (Given(asked.width) == Given(asked.height)) return {};
  return Given(asked.width)
             ? "--width without --height keeps the image's height, " + std::to_string(outcome.source.height)
             : "--height without --width keeps the image's width, " + std::to_string(outcome.source.width);
}

std::string DroppedWarning(const LoadOutcome& outcome) {
  // Faces are checked before slices, so at most one sentence comes back; a 6-face cube map reports
  // 5.
  if (outcome.sourceFaces > 1)
    return "the cube map's " + std::to_string(outcome.sourceFaces - 1) + " faces after the first are left out";
  if (outcome.sourceSlices > 1)
    return "the volume's " + std::to_string(outcome.sourceSlices - 1) + " slices after the first are left out";
  return {};
}

}  // namespace

FileLayers DdsLayersOf(std::span<const std::uint8_t> file) {
  // Only a file with the DDS magic is read; anything else keeps the default of one face and one
  // slice.
  if (!imageio::HasDdsMagic(file.data(), file.size())) return {};
  imageio::AnyImage image;
  const HRESULT hr = imageio::ReadAnyImage(file, &image);
  base::ClearFailure();  // a file the tool's reader refuses has nothing more to say here
  if (FAILED(hr)) return {};
  return {image.faces, image.info.depth};
}

std::vector<std::string> ShortfallWarnings(const LoaderArguments& asked, const LoadOutcome& outcome,
                                           std::string_view profile) {
  std::vector<std::string> warnings;
  // Each warning is a by-value copy, so it can be moved into the list. The list follows this order
  // of checks.
  for (std::string warning : {DroppedWarning(outcome), OneSideWarning(asked, outcome),
                              SizeWarning(asked, outcome, profile), LevelWarning(asked, outcome, profile)})
    if (!warning.empty()) warnings.push_back(std::move(warning));
  return warnings;
}

std::optional<std::string> ColorKeyWarning(D3DCOLOR key) {
  // No warning for key 0 or for any key whose top (alpha) byte is set. Example: 0x00FF00FF
  // suggests 0xFFFF00FF.
  if (key == 0 || (key >> 24) != 0) return std::nullopt;
  // The fixed text plus two 8-digit hex numbers fits in 160 bytes.
  char text[160];
  std::snprintf(text, sizeof text,
                "--color-key 0x%08X has alpha 00, so it keys only transparent pixels; 0x%08X keys opaque ones",
                static_cast<unsigned>(key), static_cast<unsigned>(key | 0xFF000000u));
  return text;
}

}  // namespace tools
