// HalveRaw: the integer 2:1 box on packed pixels. Each format's channels are split into two
// groups of alternate fields, so that every field has at least two free bits above it within its
// group; four pixels of a group are then summed with plain additions, and (sum + 2) >> 2 is taken
// for all fields of the group at once. The groups come from the codecs' layout table.
#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "pixel/box_converter.h"
#include "pixel/format_rows.h"
#include "pixel/pixel_io.h"
#include "pixel/plain_layouts.h"

namespace pixel {

namespace {

using plain_layouts::Field;
using plain_layouts::Layout;

struct Group {
  std::uint32_t shift = 0;  // lowest bit of the group; the group is summed shifted down by it
  std::uint32_t mask = 0;   // the group's fields, shifted down
  std::uint32_t round = 0;  // 2 in the unit of every field, shifted down
};

struct Groups {
  Group group[2];
};

constexpr Groups MakeGroups(const Layout& l) {
  std::array<Field, 4> fields{l.r, l.g, l.b, l.a};
  // Present fields in ascending bit order.
  for (std::size_t i = 0; i < fields.size(); ++i)
    for (std::size_t j = i + 1; j < fields.size(); ++j)
      if (fields[j].bits != 0 && (fields[i].bits == 0 || fields[j].shift < fields[i].shift))
        std::swap(fields[i], fields[j]);
  Groups g{};
  std::uint32_t end[2] = {0, 0};  // first bit above the last field's sum, per group
  bool started[2] = {false, false};
  std::size_t n = 0;
  for (const Field& f : fields) {
    if (f.bits == 0) continue;
    Group& grp = g.group[n % 2];
    if (!started[n % 2]) {
      grp.shift = f.shift;
      started[n % 2] = true;
    } else if (f.shift < end[n % 2]) {
      throw "fields of one group too close for a four-pixel sum";
    }
    const std::uint32_t s = f.shift - grp.shift;
    grp.mask |= ((1u << f.bits) - 1u) << s;
    grp.round |= 2u << s;
    end[n % 2] = f.shift + f.bits + 2;
    if (s + f.bits + 2 > 32) throw "group sum does not fit in 32 bits";
    ++n;
  }
  return g;
}

inline std::uint32_t Average(const Group& g, std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
  const std::uint32_t sum =
      ((p0 >> g.shift) & g.mask) + ((p1 >> g.shift) & g.mask) + ((p2 >> g.shift) & g.mask) + ((p3 >> g.shift) & g.mask);
  return (((sum + g.round) >> 2) & g.mask) << g.shift;
}

// Destination rows [first, end) of the 2:1 reduction.
using HalveRoutine = void (*)(const PixelCodec& src, const PixelCodec& dst, std::uint32_t first, std::uint32_t end);

template <std::uint32_t Bytes, Groups G>
PIXEL_ROW_LOOP void HalveRow(const std::uint8_t* __restrict row0, const std::uint8_t* __restrict row1,
                             std::uint8_t* __restrict out, std::uint32_t width) {
  using Word = pixel_io::PixelWord<Bytes>;
  constexpr Group g0 = G.group[0], g1 = G.group[1];
  for (std::size_t j = 0; j < width; ++j) {  // size_t: offsets that cannot wrap vectorize
    Word a, b, c, d;
    std::memcpy(&a, row0 + 2 * j * Bytes, Bytes);
    std::memcpy(&b, row0 + (2 * j + 1) * Bytes, Bytes);
    std::memcpy(&c, row1 + 2 * j * Bytes, Bytes);
    std::memcpy(&d, row1 + (2 * j + 1) * Bytes, Bytes);
    // Bits outside both groups (X bits) come out as 0.
    const Word v = Word(Average(g0, a, b, c, d) | Average(g1, a, b, c, d));
    std::memcpy(out + j * Bytes, &v, Bytes);
  }
}

template <std::size_t I>
void HalveFormat(const PixelCodec& src, const PixelCodec& dst, std::uint32_t first, std::uint32_t end) {
  constexpr Layout L = plain_layouts::kLayouts[I];
  constexpr std::uint32_t kBytes = format_rows::Row(L.code).bitsPerPixel / 8;
  static_assert(kBytes == 1 || kBytes == 2 || kBytes == 4);
  for (std::uint32_t i = first; i < end; ++i) {
    const std::uint8_t* row0 = src.bits + std::ptrdiff_t(2 * i) * src.rowPitch;
    HalveRow<kBytes, MakeGroups(L)>(row0, row0 + src.rowPitch, dst.bits + std::ptrdiff_t(i) * dst.rowPitch, dst.width);
  }
}

struct RoutineEntry {
  std::uint32_t code;
  HalveRoutine halve;  // null: no integer route
};

template <std::size_t I>
constexpr HalveRoutine RoutineFor() {
  if constexpr (plain_layouts::kLayouts[I].halvable) return &HalveFormat<I>;
  return nullptr;
}

template <std::size_t... I>
constexpr auto MakeRoutines(std::index_sequence<I...>) {
  return std::array<RoutineEntry, sizeof...(I)>{{{plain_layouts::kLayouts[I].code, RoutineFor<I>()}...}};
}

constexpr auto kRoutines = MakeRoutines(std::make_index_sequence<plain_layouts::kLayouts.size()>());

class HalveRawBand final : public RowBand {
 public:
  HalveRawBand(HalveRoutine halve, const PixelCodec& src, const PixelCodec& dst) : halve_(halve), s_(src), d_(dst) {}
  void Rows(std::uint32_t first, std::uint32_t end) override { halve_(s_, d_, first, end); }

 private:
  HalveRoutine halve_;
  const PixelCodec& s_;
  const PixelCodec& d_;
};

}  // namespace

HRESULT BoxConverter::HalveRaw() {
  for (const RoutineEntry& e : kRoutines) {
    if (e.code == dstCodec->format && e.halve) {
      return RunInBands(
          [halve = e.halve](PixelCodec& s, PixelCodec& d) {
            return std::unique_ptr<RowBand>(new (std::nothrow) HalveRawBand(halve, s, d));
          },
          E_OUTOFMEMORY);
    }
  }
  return E_NOTIMPL;
}

}  // namespace pixel
