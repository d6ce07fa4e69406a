/*
 * Reads and writes the fixed parts of a KTX2 file, and builds and reads its data format
 * descriptor. Header fields go through Words, a table of pointers to the header's 32-bit members
 * in file order, so reading and writing walk the same list; the scheme word and the two 64-bit SGD
 * fields are handled beside it. Ktx2Descriptor turns a format row into descriptor words in two
 * steps: it picks a list of samples (block, packed or consecutive), then encodes each one with its
 * qualifiers and bounds. The size helpers give the level extents, byte counts and alignment that
 * the reader checks the level index against.
 */
#include "imageio/ktx2_layout.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

#include "imageio/image_memory.h"
#include "pixel/plain_layouts.h"

namespace imageio {

namespace {

// The low word is at p and the high word at p + 4, which is how every 64-bit field of the file is
// stored.
std::uint64_t ReadLE64(const std::uint8_t* p) { return ReadLE32(p) | (std::uint64_t{ReadLE32(p + 4)} << 32); }
void StoreLE64(std::uint8_t* p, std::uint64_t value) {
  StoreLE32(p, static_cast<std::uint32_t>(value));
  StoreLE32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

// The header's 32-bit words from offset 12 to 63, in file order.
constexpr std::size_t kHeaderWords = 13;
// Slot kSchemeWord is null because the scheme is an enum, not a std::uint32_t; ReadKtx2Header
// fills that field separately and WriteKtx2Header stores header.scheme in that slot. Slot i is at
// byte 12 + 4i: vkFormat is at 12, the scheme at 44 and kvdBytes at 60, ending at 64, where the
// SGD fields begin.
std::array<std::uint32_t*, kHeaderWords> Words(Ktx2Header& h) {
  return {&h.vkFormat, &h.typeSize, &h.width,     &h.height,   &h.depth,     &h.layers,  &h.faces,
          &h.levels,   nullptr,     &h.dfdOffset, &h.dfdBytes, &h.kvdOffset, &h.kvdBytes};
}
constexpr std::size_t kSchemeWord = 8;

// Descriptor words: the block header, then 4 words a sample.
constexpr std::uint32_t kBlockHeaderWords = 6, kSampleWords = 4;
constexpr std::uint32_t kDescriptorVersion = 2;
// Field values for descriptor word 3: primaries go in its second byte, transfer in its third and
// flags in its fourth.
constexpr std::uint32_t kPrimariesBt709 = 1, kTransferLinear = 1, kTransferSrgb = 2, kFlagPremultiplied = 1;
// Qualifiers fill the high nibble of a sample's top byte, above the channel number (0 to 15) in
// the low nibble, so the two are ORed into one byte.
constexpr std::uint8_t kQualifierLinear = 0x10, kQualifierExponent = 0x20, kQualifierSigned = 0x40,
                       kQualifierFloat = 0x80;
constexpr std::uint32_t kFloatMinusOne = 0xBF800000u, kFloatOne = 0x3F800000u;  // -1.0f and 1.0f, float samples' bounds
// Alpha takes 15, the top of the four-bit channel field.
constexpr std::uint8_t kChannelRed = 0, kChannelGreen = 1, kChannelBlue = 2, kChannelAlpha = 15;

// A sample's place and channel; a sample with `stated` carries its own qualifiers and bounds (the
// shared exponent's), the others take them from the row.
struct StatedFacts {
  std::uint8_t qualifiers;
  std::uint32_t lower, upper;
};
struct Sample {
  std::uint32_t bitOffset, bitLength;
  std::uint8_t channel;
  // Left empty for samples whose qualifiers and bounds Ktx2Descriptor works out from the row's
  // value kind.
  std::optional<StatedFacts> stated = std::nullopt;
};

// R9G9B9E5: each channel's 9-bit mantissa (upper bound 8448, as the KTX tools write it) followed by
// the shared exponent as that channel's exponent sample (bias 15, at most 31).
std::vector<Sample> SharedExponentSamples() {
  std::vector<Sample> samples;
  for (std::uint8_t channel : {kChannelRed, kChannelGreen, kChannelBlue}) {
    // The mantissas sit at bits 0, 9 and 18. Each channel's exponent sample repeats bits 27 to 31,
    // so the six samples come out as red mantissa, red exponent, green mantissa, and so on.
    samples.push_back({channel * 9u, 9, channel, StatedFacts{0, 0, 8448}});
    samples.push_back({27, 5, channel, StatedFacts{kQualifierExponent, 15, 31}});
  }
  return samples;
}

// The float and 16-bit rows, which have no plain layout: their channels' fields one after another,
// red in the lowest bits.
std::vector<Sample> ConsecutiveSamples(const pixel::FormatDesc& row) {
  if (row.code == pixel::kFormatRgb9e5) return SharedExponentSamples();
  const std::pair<std::uint32_t, std::uint8_t> fields[] = {{row.redBits, kChannelRed},
                                                           {row.greenBits, kChannelGreen},
                                                           {row.blueBits, kChannelBlue},
                                                           {row.alphaBits, kChannelAlpha}};
  std::vector<Sample> samples;
  std::uint32_t offset = 0;
  for (const auto& [bits, channel] : fields) {
    // A zero-bit channel is skipped without moving the offset: 16-bit red, green and alpha with no
    // blue give red at 0, green at 16 and alpha at 32.
    if (bits == 0) continue;
    samples.push_back({offset, bits, channel});
    offset += bits;
  }
  return samples;
}

// Packed rows: one sample per channel of the plain layout, lowest bits first; a luminance row's
// alpha is its second channel (R8G8).
std::vector<Sample> PackedSamples(const pixel::FormatDesc& row) {
  const pixel::plain_layouts::Layout* found = pixel::plain_layouts::FindLayout(row.code);
  // A row with no plain layout falls back to consecutive fields.
  if (found == nullptr) return ConsecutiveSamples(row);
  const pixel::plain_layouts::Layout& layout = *found;
  const std::uint8_t alpha = row.formatClass == pixel::kClassLuminance ? kChannelGreen : kChannelAlpha;
  const std::pair<pixel::plain_layouts::Field, std::uint8_t> fields[] = {
      {layout.r, kChannelRed}, {layout.g, kChannelGreen}, {layout.b, kChannelBlue}, {layout.a, alpha}};
  std::vector<Sample> samples;
  for (const auto& [field, channel] : fields)
    if (field.bits != 0) samples.push_back({field.shift, field.bits, channel});
  // Samples go out lowest offset first, whatever order the layout's fields come in: red at shift
  // 16, green at 8 and blue at 0 come out blue, green, red.
  std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.bitOffset < b.bitOffset; });
  return samples;
}

std::vector<Sample> BlockSamples(const pixel::FormatDesc& row) {
  std::vector<Sample> samples;
  // Each block sample gets an equal share of the block's bits: a 16-byte block with two samples
  // gives 64-bit samples at bits 0 and 64.
  const std::uint32_t bits = row.block.bytes * 8 / row.dfd.blockSamples;
  for (std::uint32_t i = 0; i < row.dfd.blockSamples; ++i) samples.push_back({i * bits, bits, row.dfd.channels[i]});
  return samples;
}

// sampleLower and sampleUpper: the whole range of the bits, signed for SNORM rows; a block
// sample's bounds are those of 32 bits.
std::pair<std::uint32_t, std::uint32_t> SampleBounds(std::uint32_t bits, bool isSigned) {
  // Clamped to 32 because each bound is one 32-bit word; an unsigned 64-bit block sample gets 0 to
  // 0xFFFFFFFF.
  const std::uint32_t width = std::min(bits, 32u);
  const std::uint64_t full = (std::uint64_t{1} << width) - 1;
  if (!isSigned) return {0, static_cast<std::uint32_t>(full)};
  if (width == 32) return {0x80000000u, 0x7FFFFFFFu};
  const auto upper = static_cast<std::uint32_t>(full >> 1);
  // Below 32 bits the signed bounds are symmetric: 8 bits give upper 127 and lower -127, stored as
  // 0xFFFFFF81. Only the 32-bit case reaches the most negative value.
  return {static_cast<std::uint32_t>(-static_cast<std::int64_t>(upper)), upper};
}

}  // namespace

bool HasKtx2Identifier(const std::uint8_t* data, std::uint64_t size) {
  // The size test comes first, so memcmp never reads beyond a buffer shorter than the identifier.
  return size >= kKtx2Identifier.size() && std::memcmp(data, kKtx2Identifier.data(), kKtx2Identifier.size()) == 0;
}

Ktx2Header ReadKtx2Header(const std::uint8_t* file) {
  Ktx2Header header;
  const std::array<std::uint32_t*, kHeaderWords> words = Words(header);
  for (std::size_t i = 0; i < kHeaderWords; ++i)
    if (words[i] != nullptr) *words[i] = ReadLE32(file + 12 + 4 * i);
  // Offset 44, whose Words slot is null.
  header.scheme = static_cast<Ktx2Supercompression>(ReadLE32(file + 12 + 4 * kSchemeWord));
  header.sgdOffset = ReadLE64(file + 64);
  header.sgdBytes = ReadLE64(file + 72);
  return header;
}

void WriteKtx2Header(const Ktx2Header& header, std::uint8_t* file) {
  // Words takes a non-const header, so it is given a copy; nothing is written through the
  // pointers.
  Ktx2Header copy = header;
  const std::array<std::uint32_t*, kHeaderWords> words = Words(copy);
  std::memcpy(file, kKtx2Identifier.data(), kKtx2Identifier.size());
  for (std::size_t i = 0; i < kHeaderWords; ++i)
    StoreLE32(file + 12 + 4 * i, words[i] != nullptr ? *words[i] : static_cast<std::uint32_t>(header.scheme));
  StoreLE64(file + 64, header.sgdOffset);
  StoreLE64(file + 72, header.sgdBytes);
}

Ktx2LevelEntry ReadKtx2LevelEntry(const std::uint8_t* file, std::uint32_t level) {
  // Entries start right after the 80-byte header and take 24 bytes each, so level 2's entry is at
  // byte 128.
  const std::uint8_t* entry = file + kKtx2HeaderBytes + std::size_t{level} * kKtx2LevelEntryBytes;
  return {ReadLE64(entry), ReadLE64(entry + 8), ReadLE64(entry + 16)};
}

void WriteKtx2LevelEntry(const Ktx2LevelEntry& entry, std::uint32_t level, std::uint8_t* file) {
  std::uint8_t* out = file + kKtx2HeaderBytes + std::size_t{level} * kKtx2LevelEntryBytes;
  StoreLE64(out, entry.offset);
  StoreLE64(out + 8, entry.bytes);
  StoreLE64(out + 16, entry.uncompressedBytes);
}

std::vector<std::uint32_t> Ktx2Descriptor(const pixel::FormatDesc& row, bool srgb, bool premultiplied) {
  // A row with no VkFormat or no descriptor model gives an empty vector.
  if (row.vk.plain == 0 || row.dfd.model == pixel::DfdModel::kNoDescriptor) return {};
  const bool block = row.storage == pixel::FormatStorage::kBlock;
  const std::vector<Sample> samples = block ? BlockSamples(row) : PackedSamples(row);
  const bool isSigned = row.valueKind == pixel::ValueKind::kSnorm || row.valueKind == pixel::ValueKind::kSfloat;
  const bool isFloat = row.valueKind == pixel::ValueKind::kUfloat || row.valueKind == pixel::ValueKind::kSfloat;
  // The block is 24 bytes of header plus 16 for each sample. Four samples give 88, and the first
  // word, dfdTotalSize, adds its own 4 to make 92.
  const auto blockBytes = static_cast<std::uint32_t>(4 * (kBlockHeaderWords + kSampleWords * samples.size()));
  // Word 2 holds the version in its low half and the block size in its high half. Word 4 holds the
  // texel block width and height minus one, so a 4 x 4 block writes 3 and 3 and a single pixel
  // writes 0. Word 5 holds the block's bytes.
  std::vector<std::uint32_t> words = {4 + blockBytes,
                                      0,  // Khronos, basic descriptor
                                      kDescriptorVersion | (blockBytes << 16),
                                      static_cast<std::uint32_t>(row.dfd.model) | (kPrimariesBt709 << 8) |
                                          ((srgb ? kTransferSrgb : kTransferLinear) << 16) |
                                          ((premultiplied ? kFlagPremultiplied : 0) << 24),
                                      (row.block.width - 1) | ((row.block.height - 1) << 8),
                                      row.block.bytes,
                                      0};
  for (const Sample& sample : samples) {
    // Under the sRGB transfer, alpha stays linear; float samples span -1 (signed) or 0 to 1.
    const std::uint8_t qualifiers =
        sample.stated ? sample.stated->qualifiers
                      : static_cast<std::uint8_t>((isSigned ? kQualifierSigned : 0) | (isFloat ? kQualifierFloat : 0) |
                                                  (srgb && sample.channel == kChannelAlpha ? kQualifierLinear : 0));
    // A stated sample (the shared exponent) keeps its own bounds. Float rows use the bit patterns
    // of -1.0f (signed) or 0, and of 1.0f. Every other row takes the full integer range of its
    // bits.
    const auto [lower, upper] = sample.stated ? std::pair{sample.stated->lower, sample.stated->upper}
                                : isFloat     ? std::pair{isSigned ? kFloatMinusOne : 0u, kFloatOne}
                                              : SampleBounds(sample.bitLength, isSigned);
    // The first word holds the bit offset in its low 16 bits, the bit length minus one in bits 16
    // to 23, and the channel and qualifiers in its top byte. It is followed by a zero sample
    // position, the lower bound and the upper bound.
    words.insert(words.end(), {sample.bitOffset | ((sample.bitLength - 1) << 16) |
                                   (std::uint32_t{static_cast<std::uint8_t>(sample.channel | qualifiers)} << 24),
                               0, lower, upper});
  }
  return words;
}

std::optional<Ktx2DescriptorFacts> ReadKtx2Descriptor(const std::uint8_t* dfd, std::uint32_t bytes) {
  // 28 bytes covers the total-size word plus the six block header words; the samples are never
  // read.
  if (bytes < 4 * (1 + kBlockHeaderWords)) return std::nullopt;
  // The first word must equal the stated length, and the second (vendor and type) must be zero.
  if (ReadLE32(dfd) != bytes || ReadLE32(dfd + 4) != 0) return std::nullopt;
  const std::uint32_t model = ReadLE32(dfd + 12);
  // sRGB when the third byte of word 3 is 2; premultiplied from bit 0 of its fourth byte. The
  // colour model and primaries are not checked.
  return Ktx2DescriptorFacts{((model >> 16) & 0xFF) == kTransferSrgb, ((model >> 24) & kFlagPremultiplied) != 0};
}

std::uint32_t Ktx2TypeSize(const pixel::FormatDesc& row) {
  if (row.storage == pixel::FormatStorage::kBlock) return 1;
  const pixel::plain_layouts::Layout* layout = pixel::plain_layouts::FindLayout(row.code);
  if (layout == nullptr) return row.block.bytes;
  // Channels all of one whole-byte width give that width; mixed widths name the packed unit.
  std::uint32_t width = 0;
  for (const pixel::plain_layouts::Field& field : {layout->r, layout->g, layout->b, layout->a}) {
    if (field.bits == 0) continue;
    // Mixed widths, or a width that is not whole bytes, give the packed unit: 5-6-5 gives its 2
    // block bytes. Four 8-bit channels give 1, and four 16-bit ones give 2.
    if ((width != 0 && field.bits != width) || field.bits % 8 != 0) return row.block.bytes;
    width = field.bits;
  }
  return width / 8;
}

// For example, 16-byte blocks give 16, 8-byte blocks give 8, and 3-byte or 6-byte pixels give 12.
std::uint32_t Ktx2LevelAlignment(const pixel::FormatDesc& row) { return std::lcm(row.block.bytes, 4u); }

std::uint32_t Ktx2LevelExtent(std::uint32_t extent, std::uint32_t level) {
  // Shifting a 32-bit value by 32 or more is undefined, so such levels return 1 directly. An
  // extent of 100 is 12 at level 3; at level 7 the shift gives 0, which becomes 1.
  return level >= 32 ? 1u : std::max(extent >> level, 1u);
}

std::optional<std::uint64_t> Ktx2LevelBytes(const pixel::FormatDesc& row, std::uint32_t width, std::uint32_t height,
                                            std::uint32_t depth, std::uint32_t faces, std::uint32_t level) {
  const std::optional<std::uint64_t> slice =
      pixel::StorageSliceBytes(row, Ktx2LevelExtent(width, level), Ktx2LevelExtent(height, level));
  const std::uint64_t copies = std::uint64_t{Ktx2LevelExtent(depth, level)} * faces;  // below 2^35
  // nullopt when the slice size itself fails or when the product would go past 64 bits; zero
  // copies give zero bytes.
  if (!slice || (copies != 0 && *slice > UINT64_MAX / copies)) return std::nullopt;
  return *slice * copies;
}

}  // namespace imageio
