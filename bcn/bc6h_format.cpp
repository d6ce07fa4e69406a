// The BC6H bit layouts read from the mode table, the partitions, and the texel arithmetic.
#include "bcn/bc6h_format.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace bcn::bc6h {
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

bool IsAnchor(const Mode& mode, int partition, int texel) {
  return texel == 0 || (mode.regions == 2 && texel == kSecondAnchors[partition]);
}

}  // namespace

int ModeOfBlock(const std::uint8_t* block) { return kModeOfCode[block[0] & 31u]; }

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

}  // namespace bcn::bc6h
