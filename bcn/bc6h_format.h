// The BC6H block as stored: the 14 modes, where each mode keeps each field, the 32 two-region
// partitions with their anchors, the interpolation weights, and the arithmetic that turns stored
// endpoints into half floats (unquantizing, interpolating, the final scaling). Shared by the
// decoder and the encoder, which must agree on every one of these numbers. Internal to bcn/.
#pragma once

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
extern const Mode kModes[kModeCount];

// The first index bit: 82 with two regions, 65 with one.
constexpr int IndexStart(const Mode& mode) { return mode.regions == 2 ? 82 : 65; }
// The mode of a block from its first byte, or -1 for the reserved codes 19, 23, 27 and 31.
int ModeOfBlock(const std::uint8_t* block);

// Partitions 0..31: bit i set when texel i (x + 4y) is in region 1. Region 0's anchor is texel 0.
std::uint16_t PartitionMask(int partition);
int SecondAnchor(int partition);  // region 1's anchor texel
inline constexpr int kPartitionCount = 32;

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
std::uint16_t FinishHalf(int t, bool isSigned);

}  // namespace bcn::bc6h
