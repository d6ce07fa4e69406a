// The BC6H bit layouts read from the mode table, the partitions, and the texel arithmetic.
#include "bcn/bc6h_format.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace bcn::bc6h {
namespace {

// Field numbers of the layout table: 3e + c for endpoint Ee's channel c, then these two.
constexpr std::uint8_t kModeField = 12, kPartitionField = 13;

// Block bits blockBit .. blockBit + count - 1 hold bits fieldBit .. fieldBit + count - 1 of a field.
struct LayoutRun {
  std::uint8_t blockBit, field, fieldBit, count;
};
struct ModeLayout {
  LayoutRun run[40];
  int runs;
};

int ReadNumber(const char*& p) { return static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10)); }

std::uint8_t FieldNumber(const char* name) {
  if (std::strncmp(name, "mode", 4) == 0) return kModeField;
  if (std::strncmp(name, "part", 4) == 0) return kPartitionField;
  const int channel = name[0] == 'R' ? 0 : name[0] == 'G' ? 1 : 2;
  return static_cast<std::uint8_t>(3 * (name[1] - '0') + channel);
}

// "a-b:F[x..y], c:F[z], d-e:F[u,v], ..." into runs, one per block bit where the field's bits run
// downwards or are listed.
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
    for (int b = first; b <= last; ++b) {
      LayoutRun* previous = layout.runs > 0 ? &layout.run[layout.runs - 1] : nullptr;
      const int fieldBit = fieldBits[b - first];
      if (previous && previous->field == field && previous->blockBit + previous->count == b &&
          previous->fieldBit + previous->count == fieldBit) {
        ++previous->count;
      } else {
        layout.run[layout.runs++] = {static_cast<std::uint8_t>(b), field, static_cast<std::uint8_t>(fieldBit), 1};
      }
    }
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

// The block as a 128-bit little-endian number, read and written a field at a time (count <= 16).
struct Bits128 {
  std::uint64_t word[2] = {0, 0};
  void Load(const std::uint8_t* block) {
    for (int k = 0; k < 16; ++k) word[k >> 3] |= std::uint64_t{block[k]} << (8 * (k & 7));
  }
  void Store(std::uint8_t* block) const {
    for (int k = 0; k < 16; ++k) block[k] = static_cast<std::uint8_t>(word[k >> 3] >> (8 * (k & 7)));
  }
  std::uint32_t Read(int at, int count) const {
    std::uint64_t v = word[at >> 6] >> (at & 63);
    if ((at & 63) + count > 64) v |= word[1] << (64 - (at & 63));
    return static_cast<std::uint32_t>(v & ((1u << count) - 1));
  }
  void Write(int at, int count, std::uint32_t value) {
    const std::uint64_t v = value & ((1u << count) - 1);
    word[at >> 6] |= v << (at & 63);
    if ((at & 63) + count > 64) word[1] |= v >> (64 - (at & 63));
  }
};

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
  Bits128 bits;
  bits.Load(block);
  for (int k = 0; k < layout.runs; ++k) {
    const LayoutRun& run = layout.run[k];
    const std::uint32_t value = bits.Read(run.blockBit, run.count) << run.fieldBit;
    if (run.field == kPartitionField) {
      f.partition |= static_cast<int>(value);
    } else if (run.field != kModeField) {
      f.endpoint[run.field / 3][run.field % 3] |= value;
    }
  }
  int at = IndexStart(mode);
  for (int i = 0; i < 16; ++i) {
    const int width = mode.indexBits - (IsAnchor(mode, f.partition, i) ? 1 : 0);
    f.index[i] = static_cast<std::uint8_t>(bits.Read(at, width));
    at += width;
  }
  return f;
}

void Pack(const Fields& f, std::uint8_t* block) {
  const Mode& mode = kModes[f.mode];
  const ModeLayout& layout = Layouts()[f.mode];
  Bits128 bits;
  for (int k = 0; k < layout.runs; ++k) {
    const LayoutRun& run = layout.run[k];
    const std::uint32_t value = run.field == kModeField        ? mode.code
                                : run.field == kPartitionField ? static_cast<std::uint32_t>(f.partition)
                                                               : f.endpoint[run.field / 3][run.field % 3];
    bits.Write(run.blockBit, run.count, value >> run.fieldBit);
  }
  // The indices, 46 or 63 bits, fill the block's top from bit 82 or 65: one 64-bit word above
  // bit 64, built from the last texel down.
  const int anchor = mode.regions == 2 ? kSecondAnchors[f.partition] : 0;
  std::uint64_t indices = 0;
  for (int i = 15; i >= 0; --i) {
    const int width = mode.indexBits - (i == 0 || i == anchor ? 1 : 0);
    indices = indices << width | (f.index[i] & ((1u << width) - 1));
  }
  bits.word[1] |= indices << (IndexStart(mode) - 64);
  bits.Store(block);
}

}  // namespace bcn::bc6h
