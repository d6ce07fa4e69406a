// The BC7 bit layout. The block is one 128-bit little-endian number whose fields follow each other
// from bit 0 up; a writer and a reader walk it with the same sequence of field widths, so the two
// directions cannot disagree on a position.
#include "bcn/bc7_fields.h"

#include <type_traits>

namespace bcn::bc7 {
namespace {

// The block as one 128-bit number; fields go in and come out from bit 0 up.
using Bits128 = unsigned __int128;

class BitWriter {
 public:
  void Put(int value, int bits) {
    if (bits == 0) return;  // also keeps the shift below 128 at the end
    bits_ |= static_cast<Bits128>(static_cast<unsigned>(value) & ((1u << bits) - 1)) << at_;
    at_ += bits;
  }
  void Store(std::uint8_t* out) const {
    for (int i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>(bits_ >> (8 * i));
  }

 private:
  Bits128 bits_ = 0;
  int at_ = 0;
};

class BitReader {
 public:
  explicit BitReader(const std::uint8_t* in) {
    for (int i = 15; i >= 0; --i) bits_ = bits_ << 8 | in[i];
  }
  int Get(int bits) {
    const int value = static_cast<int>(bits_ & ((1u << bits) - 1));
    bits_ >>= bits;
    return value;
  }

 private:
  Bits128 bits_ = 0;
};

// Visits every field after the mode bits in the format's order with its width: visit(value, bits),
// value an int or a byte of the fields, which the visitor reads (Pack) or writes (Unpack).
template <class Fields, class Visit>
void ForEachField(Fields& f, Visit&& visit) {
  const ModeInfo& m = kModes[f.mode];
  const PartitionSet& partitions = Partitions(m.subsets);
  visit(f.partition, m.partitionBits);
  visit(f.rotation, m.rotationBits);
  visit(f.indexSelection, m.indexSelectionBits);
  for (int c = 0; c < 4; ++c) {
    const int bits = c < 3 ? m.colorBits : m.alphaBits;
    for (int s = 0; s < m.subsets; ++s)
      for (int e = 0; e < 2; ++e) visit(f.code[s][e][c], bits);
  }
  if (m.pbits == PBits::kUnique)
    for (int s = 0; s < m.subsets; ++s)
      for (int e = 0; e < 2; ++e) visit(f.pbit[s][e], 1);
  if (m.pbits == PBits::kShared)
    for (int s = 0; s < m.subsets; ++s) visit(f.pbit[s][0], 1);
  for (int i = 0; i < 16; ++i) {
    const bool anchor = i == 0 || (m.subsets > 1 && (partitions.anchor[f.partition][1] == i ||
                                                     (m.subsets > 2 && partitions.anchor[f.partition][2] == i)));
    visit(f.index[i], m.indexBits - (anchor ? 1 : 0));
  }
  if (m.index2Bits > 0)
    for (int i = 0; i < 16; ++i) visit(f.index2[i], m.index2Bits - (i == 0 ? 1 : 0));
}

}  // namespace

void Pack(const BlockFields& fields, std::uint8_t* out) {
  BitWriter writer;
  writer.Put(1 << fields.mode, fields.mode + 1);
  ForEachField(fields, [&](const auto& value, int bits) { writer.Put(value, bits); });
  writer.Store(out);
}

bool Unpack(const std::uint8_t* block, BlockFields& fields) {
  if (block[0] == 0) return false;
  fields = BlockFields{};
  fields.mode = __builtin_ctz(block[0]);
  BitReader reader(block);
  reader.Get(fields.mode + 1);
  ForEachField(fields, [&](auto& value, int bits) {
    value = static_cast<std::remove_reference_t<decltype(value)>>(reader.Get(bits));
  });
  if (kModes[fields.mode].pbits == PBits::kShared)
    for (int s = 0; s < 3; ++s) fields.pbit[s][1] = fields.pbit[s][0];
  return true;
}

void ExpandEndpoints(const BlockFields& f, int out[3][2][4]) {
  const ModeInfo& m = kModes[f.mode];
  const int extra = m.pbits == PBits::kNone ? 0 : 1;
  for (int s = 0; s < m.subsets; ++s)
    for (int e = 0; e < 2; ++e)
      for (int c = 0; c < 4; ++c) {
        const int bits = c < 3 ? m.colorBits : m.alphaBits;
        if (bits == 0) {
          out[s][e][c] = 255;
          continue;
        }
        const int value = extra ? f.code[s][e][c] << 1 | f.pbit[s][e] : f.code[s][e][c];
        out[s][e][c] = Expand(value, bits + extra);
      }
}

}  // namespace bcn::bc7
