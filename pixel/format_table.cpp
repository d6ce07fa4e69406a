// The pixel format table, format lookup, naming, container numbers and the closest-format choice.
#include "pixel/format_table.h"

#include <cstddef>

#include "pixel/format_rows.h"

namespace pixel {

namespace {

using format_rows::kEndRow;
using format_rows::kFormats;
using format_rows::kListedCount;

// Only the listed rows are scanned, so a pipeline code, or any code the table lacks, maps to the
// end row, and LookupFormat and the legacy helpers answer from that row.
std::size_t RowIndex(std::uint32_t code) {
  for (std::size_t i = 0; i < kListedCount; ++i)
    if (kFormats[i].code == code) return i;
  return kEndRow;
}

// Penalty for one channel: losing a channel outweighs losing bits, which outweighs adding a
// channel, which outweighs adding bits.
std::uint32_t ChannelPenalty(std::uint32_t wanted, std::uint32_t candidate) {
  // Adding bits costs their count and adding a whole channel 256; losing bits costs 65536 each and
  // losing a channel 0x1000000. Example, wanted R5G6B5: X8R8G8B8 scores 3+2+3 = 8, and A8R8G8B8
  // scores 256 more for its alpha, so X8R8G8B8 is closer.
  if (candidate > wanted) return wanted == 0 ? 256u : candidate - wanted;
  if (candidate < wanted) return candidate == 0 ? 0x1000000u : (wanted - candidate) * 65536u;
  return 0;
}

// The first straight row whose numbers of a container (dxgi or vk) include `number`.
std::optional<NumberedFormat> FindByNumber(std::uint32_t number, FormatNumbers FormatDesc::*numbers) {
  // Rows hold 0 where a container has no number, so a 0 must not be allowed to match them.
  if (number == 0) return std::nullopt;
  for (std::size_t i = 0; i < kEndRow; ++i) {
    const FormatDesc& row = kFormats[i];
    // DXT2 and DXT4 come before their straight twins and share their numbers; skipping them makes
    // such a number give DXT3 or DXT5.
    if (row.premultiplied) continue;
    if ((row.*numbers).plain == number) return NumberedFormat{&row, false};
    if ((row.*numbers).srgb == number) return NumberedFormat{&row, true};
  }
  return std::nullopt;
}

}  // namespace

const FormatDesc& LookupFormat(std::uint32_t code) { return kFormats[RowIndex(code)]; }

std::uint32_t FormatDistance(const FormatDesc& wanted, const FormatDesc& candidate) {
  if (!candidate.substitutable) return FORMATDIST_REJECT;
  // Across classes, only a colour row may stand in for a palette or luminance request; every other
  // class mismatch is rejected.
  if (wanted.formatClass != candidate.formatClass) {
    const bool colourForPaletteOrLum = candidate.formatClass == kClassColor &&
                                       (wanted.formatClass == kClassPalette || wanted.formatClass == kClassLuminance);
    if (!colourForPaletteOrLum) return FORMATDIST_REJECT;
  }
  return ChannelPenalty(wanted.lumBits, candidate.lumBits) + ChannelPenalty(wanted.alphaBits, candidate.alphaBits) +
         ChannelPenalty(wanted.redBits, candidate.redBits) + ChannelPenalty(wanted.greenBits, candidate.greenBits) +
         ChannelPenalty(wanted.blueBits, candidate.blueBits);
}

std::optional<std::uint32_t> ChooseFormat(std::uint32_t requested, const std::function<bool(std::uint32_t)>& accepts) {
  const FormatDesc& wanted = LookupFormat(requested);
  const FormatDesc* best = nullptr;
  std::uint32_t bestScore = FORMATDIST_REJECT;
  for (std::size_t i = 0; i < kListedCount; ++i) {
    const FormatDesc& row = kFormats[i];
    if (!row.searchable || !accepts(row.code)) continue;
    // The exact match is tested before substitutable, so a non-substitutable row such as R8G8B8 or
    // DXT1 is still returned when it is the one asked for.
    if (row.code == requested) return row.code;  // an accepted exact match beats everything
    if (!row.substitutable) continue;
    const std::uint32_t score = FormatDistance(wanted, row);
    if (score == FORMATDIST_REJECT) continue;
    // Ties go to fewer bits per pixel, then to the earlier row in table order, since only a
    // strictly lower score or bpp replaces best.
    if (score < bestScore || (best && score == bestScore && row.bitsPerPixel < best->bitsPerPixel)) {
      best = &row;
      bestScore = score;
    }
  }
  if (!best) return std::nullopt;
  return best->code;
}

std::string_view FormatName(std::uint32_t code) { return LookupFormat(code).name; }

std::optional<std::uint32_t> FormatFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kListedCount; ++i)
    if (kFormats[i].name == name) return kFormats[i].code;
  return std::nullopt;
}

const FormatDesc* ListedFormatsBegin() { return kFormats.data(); }
const FormatDesc* ListedFormatsEnd() { return kFormats.data() + kListedCount; }

// Covers the pipeline rows too but stops before the end row, so code 0 gives null.
const FormatDesc* FindAnyFormat(std::uint32_t code) {
  for (std::size_t i = 0; i < kEndRow; ++i)
    if (kFormats[i].code == code) return &kFormats[i];
  return nullptr;
}

const FormatDesc* AllFormatsBegin() { return kFormats.data(); }
const FormatDesc* AllFormatsEnd() { return kFormats.data() + kEndRow; }

std::optional<NumberedFormat> FindFormatByDxgi(std::uint32_t dxgi) { return FindByNumber(dxgi, &FormatDesc::dxgi); }
std::optional<NumberedFormat> FindFormatByVk(std::uint32_t vk) { return FindByNumber(vk, &FormatDesc::vk); }

}  // namespace pixel
