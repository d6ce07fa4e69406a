// The BC6H mode table and its bit layouts, the partitions, and the texel arithmetic.
#include "bcn/bc6h_format.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace bcn::bc6h {

// The layouts are the format description's own notation, read once into a table of block bits.
// clang-format off
const Mode kModes[kModeCount] = {
    // code, code bits, transformed, regions, endpoint bits, delta bits R G B, index bits, layout
    {0, 2, true, 2, 10, {5, 5, 5}, 3,
     "0-1:mode[0..1], 2:G2[4], 3:B2[4], 4:B3[4], 5-14:R0[0..9], 15-24:G0[0..9], 25-34:B0[0..9], "
     "35-39:R1[0..4], 40:G3[4], 41-44:G2[0..3], 45-49:G1[0..4], 50:B3[0], 51-54:G3[0..3], "
     "55-59:B1[0..4], 60:B3[1], 61-64:B2[0..3], 65-69:R2[0..4], 70:B3[2], 71-75:R3[0..4], "
     "76:B3[3], 77-81:part[0..4]"},
    {1, 2, true, 2, 7, {6, 6, 6}, 3,
     "0-1:mode[0..1], 2:G2[5], 3-4:G3[4..5], 5-11:R0[0..6], 12-13:B3[0..1], 14:B2[4], "
     "15-21:G0[0..6], 22:B2[5], 23:B3[2], 24:G2[4], 25-31:B0[0..6], 32:B3[3], 33-34:B3[5,4], "
     "35-40:R1[0..5], 41-44:G2[0..3], 45-50:G1[0..5], 51-54:G3[0..3], 55-60:B1[0..5], "
     "61-64:B2[0..3], 65-70:R2[0..5], 71-76:R3[0..5], 77-81:part[0..4]"},
    {2, 5, true, 2, 11, {5, 4, 4}, 3,
     "0-4:mode[0..4], 5-14:R0[0..9], 15-24:G0[0..9], 25-34:B0[0..9], 35-39:R1[0..4], 40:R0[10], "
     "41-44:G2[0..3], 45-48:G1[0..3], 49:G0[10], 50:B3[0], 51-54:G3[0..3], 55-58:B1[0..3], "
     "59:B0[10], 60:B3[1], 61-64:B2[0..3], 65-69:R2[0..4], 70:B3[2], 71-75:R3[0..4], 76:B3[3], "
     "77-81:part[0..4]"},
    {6, 5, true, 2, 11, {4, 5, 4}, 3,
     "0-4:mode[0..4], 5-14:R0[0..9], 15-24:G0[0..9], 25-34:B0[0..9], 35-38:R1[0..3], 39:R0[10], "
     "40:G3[4], 41-44:G2[0..3], 45-49:G1[0..4], 50:G0[10], 51-54:G3[0..3], 55-58:B1[0..3], "
     "59:B0[10], 60:B3[1], 61-64:B2[0..3], 65-68:R2[0..3], 69:B3[0], 70:B3[2], 71-74:R3[0..3], "
     "75:G2[4], 76:B3[3], 77-81:part[0..4]"},
    {10, 5, true, 2, 11, {4, 4, 5}, 3,
     "0-4:mode[0..4], 5-14:R0[0..9], 15-24:G0[0..9], 25-34:B0[0..9], 35-38:R1[0..3], 39:R0[10], "
     "40:B2[4], 41-44:G2[0..3], 45-48:G1[0..3], 49:G0[10], 50:B3[0], 51-54:G3[0..3], "
     "55-59:B1[0..4], 60:B0[10], 61-64:B2[0..3], 65-68:R2[0..3], 69-70:B3[1..2], 71-74:R3[0..3], "
     "75-76:B3[4,3], 77-81:part[0..4]"},
    {14, 5, true, 2, 9, {5, 5, 5}, 3,
     "0-4:mode[0..4], 5-13:R0[0..8], 14:B2[4], 15-23:G0[0..8], 24:G2[4], 25-33:B0[0..8], "
     "34:B3[4], 35-39:R1[0..4], 40:G3[4], 41-44:G2[0..3], 45-49:G1[0..4], 50:B3[0], "
     "51-54:G3[0..3], 55-59:B1[0..4], 60:B3[1], 61-64:B2[0..3], 65-69:R2[0..4], 70:B3[2], "
     "71-75:R3[0..4], 76:B3[3], 77-81:part[0..4]"},
    {18, 5, true, 2, 8, {6, 5, 5}, 3,
     "0-4:mode[0..4], 5-12:R0[0..7], 13:G3[4], 14:B2[4], 15-22:G0[0..7], 23:B3[2], 24:G2[4], "
     "25-32:B0[0..7], 33-34:B3[3..4], 35-40:R1[0..5], 41-44:G2[0..3], 45-49:G1[0..4], 50:B3[0], "
     "51-54:G3[0..3], 55-59:B1[0..4], 60:B3[1], 61-64:B2[0..3], 65-70:R2[0..5], 71-76:R3[0..5], "
     "77-81:part[0..4]"},
    {22, 5, true, 2, 8, {5, 6, 5}, 3,
     "0-4:mode[0..4], 5-12:R0[0..7], 13:B3[0], 14:B2[4], 15-22:G0[0..7], 23-24:G2[5,4], "
     "25-32:B0[0..7], 33:G3[5], 34:B3[4], 35-39:R1[0..4], 40:G3[4], 41-44:G2[0..3], "
     "45-50:G1[0..5], 51-54:G3[0..3], 55-59:B1[0..4], 60:B3[1], 61-64:B2[0..3], 65-69:R2[0..4], "
     "70:B3[2], 71-75:R3[0..4], 76:B3[3], 77-81:part[0..4]"},
    {26, 5, true, 2, 8, {5, 5, 6}, 3,
     "0-4:mode[0..4], 5-12:R0[0..7], 13:B3[1], 14:B2[4], 15-22:G0[0..7], 23:B2[5], 24:G2[4], "
     "25-32:B0[0..7], 33-34:B3[5,4], 35-39:R1[0..4], 40:G3[4], 41-44:G2[0..3], 45-49:G1[0..4], "
     "50:B3[0], 51-54:G3[0..3], 55-60:B1[0..5], 61-64:B2[0..3], 65-69:R2[0..4], 70:B3[2], "
     "71-75:R3[0..4], 76:B3[3], 77-81:part[0..4]"},
    {30, 5, false, 2, 6, {6, 6, 6}, 3,
     "0-4:mode[0..4], 5-10:R0[0..5], 11:G3[4], 12-13:B3[0..1], 14:B2[4], 15-20:G0[0..5], "
     "21:G2[5], 22:B2[5], 23:B3[2], 24:G2[4], 25-30:B0[0..5], 31:G3[5], 32:B3[3], 33-34:B3[5,4], "
     "35-40:R1[0..5], 41-44:G2[0..3], 45-50:G1[0..5], 51-54:G3[0..3], 55-60:B1[0..5], "
     "61-64:B2[0..3], 65-70:R2[0..5], 71-76:R3[0..5], 77-81:part[0..4]"},
    {3, 5, false, 1, 10, {10, 10, 10}, 4,
     "0-4:mode[0..4], 5-14:R0[0..9], 15-24:G0[0..9], 25-34:B0[0..9], 35-44:R1[0..9], "
     "45-54:G1[0..9], 55-64:B1[0..9]"},
    {7, 5, true, 1, 11, {9, 9, 9}, 4,
     "0-4:mode[0..4], 5-14:R0[0..9], 15-24:G0[0..9], 25-34:B0[0..9], 35-43:R1[0..8], 44:R0[10], "
     "45-53:G1[0..8], 54:G0[10], 55-63:B1[0..8], 64:B0[10]"},
    {11, 5, true, 1, 12, {8, 8, 8}, 4,
     "0-4:mode[0..4], 5-14:R0[0..9], 15-24:G0[0..9], 25-34:B0[0..9], 35-42:R1[0..7], "
     "43-44:R0[11,10], 45-52:G1[0..7], 53-54:G0[11,10], 55-62:B1[0..7], 63-64:B0[11,10]"},
    {15, 5, true, 1, 16, {4, 4, 4}, 4,
     "0-4:mode[0..4], 5-14:R0[0..9], 15-24:G0[0..9], 25-34:B0[0..9], 35-38:R1[0..3], "
     "39-44:R0[15,14,13,12,11,10], 45-48:G1[0..3], 49-54:G0[15,14,13,12,11,10], 55-58:B1[0..3], "
     "59-64:B0[15,14,13,12,11,10]"},
};
// clang-format on

namespace {

// Field numbers of the layout table: 3e + c for endpoint Ee's channel c, then these two.
constexpr std::uint8_t kModeField = 12, kPartitionField = 13;

struct LayoutBit {
  std::uint8_t field, bit;
};
using ModeLayout = std::array<LayoutBit, 82>;

int ReadNumber(const char*& p) { return static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10)); }

std::uint8_t FieldNumber(const char* name) {
  if (std::strncmp(name, "mode", 4) == 0) return kModeField;
  if (std::strncmp(name, "part", 4) == 0) return kPartitionField;
  const int channel = name[0] == 'R' ? 0 : name[0] == 'G' ? 1 : 2;
  return static_cast<std::uint8_t>(3 * (name[1] - '0') + channel);
}

// "a-b:F[x..y], c:F[z], d-e:F[u,v], ..." into one entry per block bit.
ModeLayout ParseLayout(const char* p) {
  ModeLayout layout{};
  while (*p) {
    const int first = ReadNumber(p);
    const int last = *p == '-' ? (++p, ReadNumber(p)) : first;
    const std::uint8_t field = FieldNumber(++p);  // past ':'
    p = std::strchr(p, '[') + 1;
    int fieldBits[16], count = 0;
    while (*p != ']') {
      fieldBits[count++] = ReadNumber(p);
      if (p[0] == '.' && p[1] == '.') {
        p += 2;
        const int to = ReadNumber(p), step = to >= fieldBits[count - 1] ? 1 : -1;
        for (int b = fieldBits[count - 1] + step; b != to + step; b += step) fieldBits[count++] = b;
      } else if (*p == ',') {
        ++p;
      }
    }
    for (int b = first; b <= last; ++b) layout[b] = {field, static_cast<std::uint8_t>(fieldBits[b - first])};
    p += 1;
    while (*p == ',' || *p == ' ') ++p;
  }
  return layout;
}

const std::array<ModeLayout, kModeCount>& Layouts() {
  static const std::array<ModeLayout, kModeCount> layouts = [] {
    std::array<ModeLayout, kModeCount> all;
    for (int m = 0; m < kModeCount; ++m) all[m] = ParseLayout(kModes[m].layout);
    return all;
  }();
  return layouts;
}

// The mode of each 5-bit code (a 2-bit code 0 or 1 repeats over the three bits above it), -1: reserved.
constexpr std::array<std::int8_t, 32> kModeOfCode = [] {
  std::array<std::int8_t, 32> table{};
  for (int code = 0; code < 32; ++code) {
    table[code] = -1;
    for (int m = 0; m < kModeCount; ++m) {
      const int mask = (1 << kModes[m].codeBits) - 1;
      if ((code & mask) == kModes[m].code) table[code] = static_cast<std::int8_t>(m);
    }
  }
  return table;
}();

// Region of each texel as the format lists it: digit i is texel i's region.
constexpr const char* kPartitions[kPartitionCount] = {
    "0011001100110011", "0001000100010001", "0111011101110111", "0001001100110111", "0000000100010011",
    "0011011101111111", "0001001101111111", "0000000100110111", "0000000000010011", "0011011111111111",
    "0000000101111111", "0000000000010111", "0001011111111111", "0000000011111111", "0000111111111111",
    "0000000000001111", "0000100011101111", "0111000100000000", "0000000010001110", "0111001100010000",
    "0011000100000000", "0000100011001110", "0000000010001100", "0111001100110001", "0011000100010000",
    "0000100010001100", "0110011001100110", "0011011001101100", "0001011111101000", "0000111111110000",
    "0111000110001110", "0011100110011100",
};
constexpr std::uint8_t kSecondAnchors[kPartitionCount] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                                                          15, 15, 15, 15, 15, 15, 2,  8,  2,  2,  8,
                                                          8,  15, 2,  8,  2,  2,  8,  8,  2,  2};

constexpr std::array<std::uint16_t, kPartitionCount> kPartitionMasks = [] {
  std::array<std::uint16_t, kPartitionCount> masks{};
  for (int p = 0; p < kPartitionCount; ++p)
    for (int i = 0; i < 16; ++i)
      if (kPartitions[p][i] == '1') masks[p] = static_cast<std::uint16_t>(masks[p] | 1u << i);
  return masks;
}();

bool IsAnchor(const Mode& mode, int partition, int texel) {
  return texel == 0 || (mode.regions == 2 && texel == kSecondAnchors[partition]);
}

}  // namespace

int ModeOfBlock(const std::uint8_t* block) { return kModeOfCode[block[0] & 31u]; }

std::uint16_t PartitionMask(int partition) { return kPartitionMasks[partition]; }
int SecondAnchor(int partition) { return kSecondAnchors[partition]; }

Fields Unpack(const std::uint8_t* block) {
  Fields f{};
  f.mode = ModeOfBlock(block);
  const Mode& mode = kModes[f.mode];
  const ModeLayout& layout = Layouts()[f.mode];
  const auto Bit = [block](int b) { return static_cast<std::uint32_t>(block[b >> 3] >> (b & 7) & 1u); };
  for (int b = 0; b < IndexStart(mode); ++b) {
    const LayoutBit& at = layout[b];
    if (at.field == kPartitionField) {
      f.partition |= static_cast<int>(Bit(b) << at.bit);
    } else if (at.field != kModeField) {
      f.endpoint[at.field / 3][at.field % 3] |= Bit(b) << at.bit;
    }
  }
  int b = IndexStart(mode);
  for (int i = 0; i < 16; ++i) {
    const int width = mode.indexBits - (IsAnchor(mode, f.partition, i) ? 1 : 0);
    for (int k = 0; k < width; ++k, ++b) f.index[i] = static_cast<std::uint8_t>(f.index[i] | Bit(b) << k);
  }
  return f;
}

void Pack(const Fields& f, std::uint8_t* block) {
  const Mode& mode = kModes[f.mode];
  const ModeLayout& layout = Layouts()[f.mode];
  std::memset(block, 0, 16);
  const auto Set = [block](int b, std::uint32_t v) { block[b >> 3] = static_cast<std::uint8_t>(block[b >> 3] | (v & 1u) << (b & 7)); };
  for (int b = 0; b < IndexStart(mode); ++b) {
    const LayoutBit& at = layout[b];
    const std::uint32_t value = at.field == kModeField        ? mode.code
                                : at.field == kPartitionField ? static_cast<std::uint32_t>(f.partition)
                                                              : f.endpoint[at.field / 3][at.field % 3];
    Set(b, value >> at.bit);
  }
  int b = IndexStart(mode);
  for (int i = 0; i < 16; ++i) {
    const int width = mode.indexBits - (IsAnchor(mode, f.partition, i) ? 1 : 0);
    for (int k = 0; k < width; ++k, ++b) Set(b, f.index[i] >> k);
  }
}

std::uint16_t FinishHalf(int t, bool isSigned) {
  if (!isSigned) return static_cast<std::uint16_t>((t * 31) >> 6);
  return static_cast<std::uint16_t>(t < 0 ? ((-t * 31) >> 5) | 0x8000 : (t * 31) >> 5);
}

}  // namespace bcn::bc6h
