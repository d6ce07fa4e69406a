// The BC7 format as data: the eight modes, the two- and three-subset partitions with their anchor
// texels, and the interpolation weights. The partition rows are the format's table text, one digit
// (the subset) per texel i = x + 4 y, so they read as they are published. Internal to bcn/.
#pragma once

#include <cstdint>

namespace bcn::bc7 {

// How a mode stores the extra low bit of its endpoints.
enum class PBits : std::uint8_t { kNone, kShared, kUnique };  // shared: one per subset; unique: one per endpoint

struct ModeInfo {
  int subsets;
  int partitionBits;
  int rotationBits;
  int indexSelectionBits;
  int colorBits;  // per channel, before the p-bit
  int alphaBits;  // 0: no alpha endpoints (alpha decodes as 255)
  PBits pbits;
  int indexBits;
  int index2Bits;  // 0: one index set for every channel
};

// clang-format off
inline constexpr ModeInfo kModes[8] = {
    // subsets partition rotation idxsel colour alpha p-bits          index index2
    {3,       4,        0,       0,     4,     0,    PBits::kUnique, 3,    0},  // mode 0
    {2,       6,        0,       0,     6,     0,    PBits::kShared, 3,    0},  // mode 1
    {3,       6,        0,       0,     5,     0,    PBits::kNone,   2,    0},  // mode 2
    {2,       6,        0,       0,     7,     0,    PBits::kUnique, 2,    0},  // mode 3
    {1,       0,        2,       1,     5,     6,    PBits::kNone,   2,    3},  // mode 4
    {1,       0,        2,       0,     7,     8,    PBits::kNone,   2,    2},  // mode 5
    {1,       0,        0,       0,     7,     7,    PBits::kUnique, 4,    0},  // mode 6
    {2,       6,        0,       0,     5,     5,    PBits::kUnique, 2,    0},  // mode 7
};
// clang-format on

// 6-bit interpolation factors of 2-, 3- and 4-bit indices: texel = ((64 - w) e0 + w e1 + 32) >> 6.
inline constexpr int kWeights2[4] = {0, 21, 43, 64};
inline constexpr int kWeights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
inline constexpr int kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
constexpr const int* WeightsOf(int indexBits) {
  return indexBits == 2 ? kWeights2 : indexBits == 3 ? kWeights3 : kWeights4;
}

constexpr int Interpolate(int e0, int e1, int weight) { return ((64 - weight) * e0 + weight * e1 + 32) >> 6; }

// An endpoint value of `bits` bits (the p-bit already appended) widened to 8 bits by repeating its
// top bits.
constexpr int Expand(int value, int bits) {
  return bits == 8 ? value : (value << (8 - bits)) | (value >> (2 * bits - 8));
}

// Partitions of one subset count: the subset of every texel, each subset's texels as a mask (bit i:
// texel i) and each subset's anchor texel (its index is stored one bit shorter).
struct PartitionSet {
  std::uint8_t subset[64][16];
  std::uint16_t mask[64][3];
  std::uint8_t anchor[64][3];
};

namespace tables {
// clang-format off
constexpr const char* kPartitionText2[64] = {
    "0011001100110011", "0001000100010001", "0111011101110111", "0001001100110111",
    "0000000100010011", "0011011101111111", "0001001101111111", "0000000100110111",
    "0000000000010011", "0011011111111111", "0000000101111111", "0000000000010111",
    "0001011111111111", "0000000011111111", "0000111111111111", "0000000000001111",
    "0000100011101111", "0111000100000000", "0000000010001110", "0111001100010000",
    "0011000100000000", "0000100011001110", "0000000010001100", "0111001100110001",
    "0011000100010000", "0000100010001100", "0110011001100110", "0011011001101100",
    "0001011111101000", "0000111111110000", "0111000110001110", "0011100110011100",
    "0101010101010101", "0000111100001111", "0101101001011010", "0011001111001100",
    "0011110000111100", "0101010110101010", "0110100101101001", "0101101010100101",
    "0111001111001110", "0001001111001000", "0011001001001100", "0011101111011100",
    "0110100110010110", "0011110011000011", "0110011010011001", "0000011001100000",
    "0100111001000000", "0010011100100000", "0000001001110010", "0000010011100100",
    "0110110010010011", "0011011011001001", "0110001110011100", "0011100111000110",
    "0110110011001001", "0110001100111001", "0111111010000001", "0001100011100111",
    "0000111100110011", "0011001111110000", "0010001011101110", "0100010001110111",
};
constexpr const char* kPartitionText3[64] = {
    "0011001102212222", "0001001122112221", "0000200122112211", "0222002200110111",
    "0000000011221122", "0011001100220022", "0022002211111111", "0011001122112211",
    "0000000011112222", "0000111111112222", "0000111122222222", "0012001200120012",
    "0112011201120112", "0122012201220122", "0011011211221222", "0011200122002220",
    "0001001101121122", "0111001120012200", "0000112211221122", "0022002200221111",
    "0111011102220222", "0001000122212221", "0000001101220122", "0000110022102210",
    "0122012200110000", "0012001211222222", "0110122112210110", "0000011012211221",
    "0022110211020022", "0110011020022222", "0011012201220011", "0000200022112221",
    "0000000211221222", "0222002200120011", "0011001200220222", "0120012001200120",
    "0000111122220000", "0120120120120120", "0120201212010120", "0011220011220011",
    "0011112222000011", "0101010122222222", "0000000021212121", "0022112200221122",
    "0022001100220011", "0220122102201221", "0101222222220101", "0000212121212121",
    "0101010101012222", "0222011102220111", "0002111200021112", "0000211221122112",
    "0222011101110222", "0002111211120002", "0110011001102222", "0000000021122112",
    "0110011022222222", "0022001100110022", "0022112211220022", "0000000000002112",
    "0002000100020001", "0222122202221222", "0101222222222222", "0111201122012220",
};
constexpr std::uint8_t kAnchor2Subset1[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15,  2,  8,  2,  2,  8,  8, 15,  2,  8,  2,  2,  8,  8,  2,  2,
    15, 15,  6,  8,  2,  8, 15, 15,  2,  8,  2,  2,  2, 15, 15,  6,
     6,  2,  6,  8, 15, 15,  2,  2, 15, 15, 15, 15, 15,  2,  2, 15,
};
constexpr std::uint8_t kAnchor3Subset1[64] = {
     3,  3, 15, 15,  8,  3, 15, 15,  8,  8,  6,  6,  6,  5,  3,  3,
     3,  3,  8, 15,  3,  3,  6, 10,  5,  8,  8,  6,  8,  5, 15, 15,
     8, 15,  3,  5,  6, 10,  8, 15, 15,  3, 15,  5, 15, 15, 15, 15,
     3, 15,  5,  5,  5,  8,  5, 10,  5, 10,  8, 13, 15, 12,  3,  3,
};
constexpr std::uint8_t kAnchor3Subset2[64] = {
    15,  8,  8,  3, 15, 15,  3,  8, 15, 15, 15, 15, 15, 15, 15,  8,
    15,  8, 15,  3, 15,  8, 15,  8,  3, 15,  6, 10, 15, 15, 10,  8,
    15,  3, 15, 10, 10,  8,  9, 10,  6, 15,  8, 15,  3,  6,  6,  8,
    15,  3, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  3, 15, 15,  8,
};
// clang-format on

constexpr PartitionSet MakePartitionSet(int subsets) {
  PartitionSet set{};
  for (int p = 0; p < 64; ++p) {
    for (int i = 0; i < 16; ++i) {
      const int s = subsets == 1 ? 0 : (subsets == 2 ? kPartitionText2 : kPartitionText3)[p][i] - '0';
      set.subset[p][i] = static_cast<std::uint8_t>(s);
      set.mask[p][s] = static_cast<std::uint16_t>(set.mask[p][s] | 1u << i);
    }
    set.anchor[p][1] = subsets == 2 ? kAnchor2Subset1[p] : subsets == 3 ? kAnchor3Subset1[p] : 0;
    set.anchor[p][2] = subsets == 3 ? kAnchor3Subset2[p] : 0;
  }
  return set;
}

}  // namespace tables

// Partitions(1) has partition 0 only (every texel in subset 0); 2 and 3 have all 64.
inline constexpr PartitionSet kPartitionSets[3] = {tables::MakePartitionSet(1), tables::MakePartitionSet(2),
                                                   tables::MakePartitionSet(3)};
constexpr const PartitionSet& Partitions(int subsets) { return kPartitionSets[subsets - 1]; }

}  // namespace bcn::bc7
