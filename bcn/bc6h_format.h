// The BC6H block as stored: the 14 modes, where each mode keeps each field, the 32 two-region
// partitions with their anchors, the interpolation weights, and the arithmetic that turns stored
// endpoints into half floats (unquantizing, interpolating, the final scaling). Shared by the
// decoder and the encoder, which must agree on every one of these numbers. Internal to bcn/.
#pragma once

#include <array>
#include <cstdint>

namespace bcn::bc6h {

struct Mode {
  std::uint8_t code;          // the mode number the block stores in its low 2 or 5 bits
  std::uint8_t codeBits;      // 2 or 5
  bool transformed;           // E1..E3 are stored as signed deltas from E0
  std::uint8_t regions;       // 1 or 2
  std::uint8_t endpointBits;  // precision of the endpoints
  std::uint8_t deltaBits[3];  // width of each stored E1..E3 channel (the endpoint bits when not transformed)
  std::uint8_t indexBits;     // 3 or 4
  // Bits 0 .. IndexStart - 1, lowest first, as runs "a-b:F[x..y]" (block bits a..b hold bits x..y
  // of field F, x > y running downwards; "a-b:F[x,y]" lists the field bits), F one of mode, part,
  // R0 G0 B0 (E0), R1 G1 B1 (E1), R2 G2 B2 (E2), R3 G3 B3 (E3).
  const char* layout;
};
inline constexpr int kModeCount = 14;
// The layouts are the format description's own notation, read once into a table of block bits.
// clang-format off
inline constexpr Mode kModes[kModeCount] = {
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

// The first index bit: 82 with two regions, 65 with one.
constexpr int IndexStart(const Mode& mode) { return mode.regions == 2 ? 82 : 65; }
// The mode of a block from its first byte, or -1 for the reserved codes 19, 23, 27 and 31.
int ModeOfBlock(const std::uint8_t* block);

// The two-region partitions 0..31. Region 0's anchor is texel 0.
inline constexpr int kPartitionCount = 32;
// Region of each texel as the format lists it: digit i is texel i's region.
inline constexpr const char* kPartitions[kPartitionCount] = {
    "0011001100110011", "0001000100010001", "0111011101110111", "0001001100110111", "0000000100010011",
    "0011011101111111", "0001001101111111", "0000000100110111", "0000000000010011", "0011011111111111",
    "0000000101111111", "0000000000010111", "0001011111111111", "0000000011111111", "0000111111111111",
    "0000000000001111", "0000100011101111", "0111000100000000", "0000000010001110", "0111001100010000",
    "0011000100000000", "0000100011001110", "0000000010001100", "0111001100110001", "0011000100010000",
    "0000100010001100", "0110011001100110", "0011011001101100", "0001011111101000", "0000111111110000",
    "0111000110001110", "0011100110011100",
};
inline constexpr std::uint8_t kSecondAnchors[kPartitionCount] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                                                          15, 15, 15, 15, 15, 15, 2,  8,  2,  2,  8,
                                                          8,  15, 2,  8,  2,  2,  8,  8,  2,  2};

inline constexpr std::array<std::uint16_t, kPartitionCount> kPartitionMasks = [] {
  std::array<std::uint16_t, kPartitionCount> masks{};
  for (int p = 0; p < kPartitionCount; ++p)
    for (int i = 0; i < 16; ++i)
      if (kPartitions[p][i] == '1') masks[p] = static_cast<std::uint16_t>(masks[p] | 1u << i);
  return masks;
}();

// Bit i set when texel i (x + 4y) is in region 1.
constexpr std::uint16_t PartitionMask(int partition) { return kPartitionMasks[partition]; }
constexpr int SecondAnchor(int partition) { return kSecondAnchors[partition]; }  // region 1's anchor texel

inline constexpr int kWeights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
inline constexpr int kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// A block's fields as stored: endpoint[e][c] holds the bits of Ee's channel c (R, G, B), in
// transformed modes E1..E3 being the deltas' bits; index[i] is texel i's index.
struct Fields {
  int mode;  // into kModes
  int partition;
  std::uint32_t endpoint[4][3];
  std::uint8_t index[16];
};
// Reads every field of a block of a valid mode (ModeOfBlock(block) >= 0); 16 bytes in.
Fields Unpack(const std::uint8_t* block);
// Writes the fields into 16 bytes; each field's bits above its width are ignored, and the anchor
// texels' indices keep only their low bits (their top bit must be 0).
void Pack(const Fields& fields, std::uint8_t* block);

// The texel value between two unquantized endpoints (bc6h_endpoints.h) for weight w of 64, and
// its half bits ("signed": SF16, otherwise UF16).
constexpr int Interpolate(int u0, int u1, int w) { return ((64 - w) * u0 + w * u1 + 32) >> 6; }
constexpr std::uint16_t FinishHalf(int t, bool isSigned) {
  if (!isSigned) return static_cast<std::uint16_t>((t * 31) >> 6);
  return static_cast<std::uint16_t>(t < 0 ? ((-t * 31) >> 5) | 0x8000 : (t * 31) >> 5);
}

}  // namespace bcn::bc6h
