// The pixel format table, format lookup, naming and the closest-format choice.
#include "pixel/format_table.h"

#include <array>
#include <cstddef>

namespace {

struct NamedFormat {
  std::string_view name;
  FormatDesc desc;
};

constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
         std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

constexpr std::size_t kListedCount = 29;

// The order matters: it is the last tie-break of ChooseFormat.
// Luminance rows state luminance as equal R/G/B; bump rows put Q/W/V/U in A/R/G/B.
constexpr std::array<NamedFormat, kListedCount + 1> kFormats = {{
    //  name          code                         class  bpp  L  A  R  G   B  subst search
    {"R8G8B8",     {20,                           0,     24,  0, 0, 8, 8,  8,  0,    1}},
    {"A8R8G8B8",   {21,                           0,     32,  0, 8, 8, 8,  8,  1,    1}},
    {"X8R8G8B8",   {22,                           0,     32,  0, 0, 8, 8,  8,  1,    1}},
    {"R5G6B5",     {23,                           0,     16,  0, 0, 5, 6,  5,  1,    1}},
    {"X1R5G5B5",   {24,                           0,     16,  0, 0, 5, 5,  5,  1,    1}},
    {"A8P8",       {40,                           1,     16,  0, 8, 8, 8,  8,  1,    1}},
    {"P8",         {41,                           1,      8,  0, 8, 8, 8,  8,  1,    1}},
    {"A1R5G5B5",   {25,                           0,     16,  0, 1, 5, 5,  5,  1,    1}},
    {"A4R4G4B4",   {26,                           0,     16,  0, 4, 4, 4,  4,  1,    1}},
    {"R3G3B2",     {27,                           0,      8,  0, 0, 3, 3,  2,  1,    1}},
    {"A8",         {28,                           0,      8,  0, 8, 0, 0,  0,  1,    1}},
    {"A8R3G3B2",   {29,                           0,     16,  0, 8, 3, 3,  2,  1,    1}},
    {"X4R4G4B4",   {30,                           0,     16,  0, 0, 4, 4,  4,  1,    1}},
    {"L8",         {50,                           2,      8,  0, 0, 8, 8,  8,  1,    1}},
    {"A8L8",       {51,                           2,     16,  0, 8, 8, 8,  8,  1,    1}},
    {"A4L4",       {52,                           2,      8,  0, 4, 4, 4,  4,  1,    1}},
    {"V8U8",       {60,                           3,     16,  0, 0, 0, 8,  8,  1,    1}},
    {"L6V5U5",     {61,                           3,     16,  6, 0, 0, 5,  5,  1,    1}},
    {"X8L8V8U8",   {62,                           3,     32,  8, 0, 0, 8,  8,  1,    1}},
    {"Q8W8V8U8",   {63,                           3,     32,  0, 8, 8, 8,  8,  1,    1}},
    {"V16U16",     {64,                           3,     32,  0, 0, 0, 16, 16, 1,    1}},
    {"W11V11U10",  {65,                           3,     32,  0, 0, 11, 11, 10, 1,   1}},
    {"UYVY",       {FourCC('U', 'Y', 'V', 'Y'),   0,     16,  0, 0, 8, 8,  8,  0,    1}},
    {"YUY2",       {FourCC('Y', 'U', 'Y', '2'),   0,     16,  0, 0, 8, 8,  8,  0,    1}},
    {"DXT1",       {FourCC('D', 'X', 'T', '1'),   0,     16,  0, 1, 5, 6,  5,  0,    1}},
    {"DXT2",       {FourCC('D', 'X', 'T', '2'),   0,     16,  0, 4, 5, 6,  5,  0,    1}},
    {"DXT3",       {FourCC('D', 'X', 'T', '3'),   0,     16,  0, 4, 5, 6,  5,  0,    1}},
    {"DXT4",       {FourCC('D', 'X', 'T', '4'),   0,     16,  0, 3, 5, 6,  5,  0,    1}},
    {"DXT5",       {FourCC('D', 'X', 'T', '5'),   0,     16,  0, 3, 5, 6,  5,  0,    1}},
    // End row: what an unlisted format reads as; outside the searched range.
    {"",           {0,                            0,     32,  0, 8, 8, 8,  8,  0,    0}},
}};
static_assert(kFormats.size() == kListedCount + 1, "29 listed rows and the end row");
static_assert(kFormats[kListedCount].desc.code == 0 && kFormats[kListedCount].desc.searchable == 0);

// The descriptors as a plain array, so ListedFormatsBegin/End can hand out a FormatDesc range.
constexpr std::array<FormatDesc, kListedCount + 1> MakeDescs() {
  std::array<FormatDesc, kListedCount + 1> descs{};
  for (std::size_t i = 0; i < descs.size(); ++i) descs[i] = kFormats[i].desc;
  return descs;
}
constexpr std::array<FormatDesc, kListedCount + 1> kDescs = MakeDescs();

std::size_t RowIndex(std::uint32_t code) {
  for (std::size_t i = 0; i < kListedCount; ++i)
    if (kDescs[i].code == code) return i;
  return kListedCount;
}

// Penalty for one channel: losing a channel outweighs losing bits, which outweighs adding a
// channel, which outweighs adding bits.
std::uint32_t ChannelPenalty(std::uint32_t wanted, std::uint32_t candidate) {
  if (candidate > wanted) return wanted == 0 ? 256u : candidate - wanted;
  if (candidate < wanted) return candidate == 0 ? 0x1000000u : (wanted - candidate) * 65536u;
  return 0;
}

}  // namespace

const FormatDesc& LookupFormat(std::uint32_t code) { return kDescs[RowIndex(code)]; }

std::uint32_t FormatDistance(const FormatDesc& wanted, const FormatDesc& candidate) {
  if (!candidate.substitutable) return FORMATDIST_REJECT;
  if (wanted.formatClass != candidate.formatClass) {
    const bool colourForPaletteOrLum =
        candidate.formatClass == kClassColor &&
        (wanted.formatClass == kClassPalette || wanted.formatClass == kClassLuminance);
    if (!colourForPaletteOrLum) return FORMATDIST_REJECT;
  }
  return ChannelPenalty(wanted.lumBits, candidate.lumBits) +
         ChannelPenalty(wanted.alphaBits, candidate.alphaBits) +
         ChannelPenalty(wanted.redBits, candidate.redBits) +
         ChannelPenalty(wanted.greenBits, candidate.greenBits) +
         ChannelPenalty(wanted.blueBits, candidate.blueBits);
}

std::optional<std::uint32_t> ChooseFormat(std::uint32_t requested,
                                          const std::function<bool(std::uint32_t)>& accepts) {
  const FormatDesc& wanted = LookupFormat(requested);
  const FormatDesc* best = nullptr;
  std::uint32_t bestScore = FORMATDIST_REJECT;
  for (std::size_t i = 0; i < kListedCount; ++i) {
    const FormatDesc& row = kDescs[i];
    if (!row.searchable || !accepts(row.code)) continue;
    if (row.code == requested) return row.code;  // an accepted exact match beats everything
    if (!row.substitutable) continue;
    const std::uint32_t score = FormatDistance(wanted, row);
    if (score == FORMATDIST_REJECT) continue;
    if (score < bestScore || (best && score == bestScore && row.bitsPerPixel < best->bitsPerPixel)) {
      best = &row;
      bestScore = score;
    }
  }
  if (!best) return std::nullopt;
  return best->code;
}

std::string_view FormatName(std::uint32_t code) { return kFormats[RowIndex(code)].name; }

std::optional<std::uint32_t> FormatFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kListedCount; ++i)
    if (kFormats[i].name == name) return kFormats[i].desc.code;
  return std::nullopt;
}

const FormatDesc* ListedFormatsBegin() { return kDescs.data(); }
const FormatDesc* ListedFormatsEnd() { return kDescs.data() + kListedCount; }
