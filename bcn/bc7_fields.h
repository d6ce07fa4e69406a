// A BC7 block as its fields, and the two directions between fields and the 16 bytes: Pack writes
// them in the format's order (mode, partition, rotation, index selection, R, G, B and A endpoints,
// p-bits, primary and secondary indices), Unpack reads them back. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc7_tables.h"

namespace bcn::bc7 {

struct BlockFields {
  int mode = 0;  // 0..7
  int partition = 0;
  int rotation = 0;        // modes 4, 5: 0 none, 1 swap(A, R), 2 swap(A, G), 3 swap(A, B)
  int indexSelection = 0;  // mode 4: 1 drives colour by the secondary (3-bit) indices
  // Endpoint codes before the p-bit: [subset][endpoint][R, G, B, A] (A only where the mode has alpha).
  std::uint8_t code[3][2][4] = {};
  std::uint8_t pbit[3][2] = {};  // per endpoint; both endpoints of a subset equal in mode 1
  std::uint8_t index[16] = {};   // primary, texel i = x + 4 y
  std::uint8_t index2[16] = {};  // secondary (modes 4, 5)
};

// fields must obey the anchor rule (the top bit of each anchor's index clear); out: 16 bytes (caller's).
void Pack(const BlockFields& fields, std::uint8_t* out);
// False for the reserved encoding (byte 0 zero), which has no fields. block: 16 bytes (caller's).
bool Unpack(const std::uint8_t* block, BlockFields& fields);

// The 8-bit endpoint [subset][endpoint][channel] of the fields: p-bit appended, bits replicated;
// alpha 255 in the modes without alpha.
void ExpandEndpoints(const BlockFields& fields, int out[3][2][4]);

}  // namespace bcn::bc7
