// Tent weights and the two tent paths of ConvertBox (boxes one slice deep, and volumes).
//
// The destination value is the sum over source pixels of (wx * wy) * source (volumes:
// ((wx * wz) * wy) * source), added in source order; the loops below keep that order exactly, so
// results do not depend on how the work is arranged.
#include "pixel/tent_filter.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "pixel/box_converter.h"
#include "pixel/round_toward_zero.h"
#include "pixel/row_buffer.h"

namespace pixel {

namespace {

// The table is defined with the floating-point unit rounding toward zero: every single-precision
// operation that builds it, the running sums of its entries included, is cut toward zero.
namespace rz = round_toward_zero;

constexpr float kMinWeight = 1e-5f;  // entries at or below are dropped; also the "complete" slack
constexpr std::uint64_t kMaxTableEntries = std::uint64_t(1) << 28;

// A weight being summed for one destination index while consecutive contributions share it.
struct RunningEntry {
  std::int64_t index = -1;
  float weight = 0.0f;
};

// Appends merged entries to a table; Overflowed() reports a capacity the sizing did not foresee.
class TableWriter {
 public:
  TableWriter(TentTable& table, std::uint64_t capacity) : table_(table), capacity_(capacity) {}
  void Add(std::int32_t index, float contribution) {
    if (index != running_.index) {
      Flush();
      running_.index = index;
    }
    running_.weight = rz::Add(running_.weight, contribution);
  }
  void Flush() {
    if (running_.index >= 0 && running_.weight > kMinWeight) {
      if (count_ < capacity_)
        table_.entries[count_] = TentEntry{static_cast<std::int32_t>(running_.index), running_.weight};
      ++count_;
    }
    running_ = RunningEntry{};
  }
  std::uint32_t Count() const { return static_cast<std::uint32_t>(count_); }
  bool Overflowed() const { return count_ > capacity_; }

 private:
  TentTable& table_;
  std::uint64_t capacity_;
  RunningEntry running_;
  std::uint64_t count_ = 0;
};

}  // namespace

std::unique_ptr<TentTable> BuildTentTable(std::uint32_t sourceSize, std::uint32_t destinationSize, bool wrap) {
  if (sourceSize == 0 || destinationSize == 0) return nullptr;
  const float r =
      rz::Div(rz::FromInt(destinationSize), rz::FromInt(sourceSize));  // destination pixels per source pixel
  const float h = rz::Div(0.5f, r);
  const float destinationEnd = rz::FromInt(destinationSize);
  const float sourceEnd = rz::FromInt(sourceSize);
  const auto size = std::int64_t(destinationSize);
  // Each half covers r destination units, so touches at most trunc(r) + 2 pixels (one spare).
  const std::uint64_t perSource = 2 * (std::uint64_t(r) + 3);
  if (perSource > kMaxTableEntries / sourceSize) return nullptr;

  std::unique_ptr<TentTable> table(new (std::nothrow) TentTable);
  if (!table) return nullptr;
  table->sourceSize = sourceSize;
  table->starts.reset(new (std::nothrow) std::uint32_t[std::size_t(sourceSize) + 1]);
  table->entries.reset(new (std::nothrow) TentEntry[perSource * sourceSize]);
  if (!table->starts || !table->entries) return nullptr;

  TableWriter writer(*table, perSource * sourceSize);
  for (std::uint32_t i = 0; i < sourceSize; ++i) {
    table->starts[i] = writer.Count();
    for (int k = 0; k < 2; ++k) {  // rising half, then falling half
      const float t = rz::Sub(rz::Add(rz::FromInt(i), float(k)), 0.5f);
      float lo = rz::Mul(t, r);
      float hi = rz::Add(lo, r);
      if (!wrap) {
        if (lo < 0.0f) lo = 0.0f;
        if (hi > destinationEnd) hi = destinationEnd;
      }
      for (auto j = std::int64_t(std::floor(lo)); rz::FromInt(j) < hi; ++j) {
        const std::int64_t index = j < 0 ? j + size : j < size ? j : j - size;
        const float start = rz::FromInt(j), end = rz::FromInt(j + 1);
        const float a = start > lo ? start : lo;
        const float b = end < hi ? end : hi;
        // Tent height at the overlap's middle, 0 to 1 along the half.
        float u = rz::Sub(rz::Mul(rz::Add(a, b), h), t);
        if (!wrap && t < 0.0f)
          u = 1.0f;
        else if (!wrap && rz::Add(t, 1.0f) >= sourceEnd)
          u = 0.0f;
        const float height = k == 0 ? u : rz::Sub(1.0f, u);
        writer.Add(static_cast<std::int32_t>(index), rz::Mul(rz::Sub(b, a), height));
      }
    }
    writer.Flush();
    const std::uint32_t length = writer.Count() - table->starts[i];
    if (length > table->longestRecord) table->longestRecord = length;
  }
  table->starts[sourceSize] = writer.Count();
  if (writer.Overflowed()) return nullptr;
  return table;
}

namespace {

// One open destination row (volumes: slice) gathering weighted sums.
struct RowAccumulator {
  RowBuffer sums;  // owned
  float weight = 0.0f;
  RowAccumulator* next = nullptr;  // free-list link
};

// The open accumulators of one pass, one slot per destination row (slice), and the free list of
// released ones. Owns every accumulator it hands out.
class AccumulatorSlots {
 public:
  AccumulatorSlots(std::uint32_t slots, std::uint64_t sumsPerAccumulator)
      : count_(slots),
        sumsPer_(sumsPerAccumulator),
        open_(new (std::nothrow) RowAccumulator*[slots]()),
        done_(new (std::nothrow) bool[slots]()) {}
  ~AccumulatorSlots() {
    for (std::uint32_t i = 0; open_ && i < count_; ++i) delete open_[i];
    while (free_) delete std::exchange(free_, free_->next);
  }
  AccumulatorSlots(const AccumulatorSlots&) = delete;
  AccumulatorSlots& operator=(const AccumulatorSlots&) = delete;

  bool Ok() const { return open_ && done_; }
  // The open accumulator of a slot, or null when the slot is empty or already written.
  RowAccumulator* Get(std::int32_t slot) const { return open_[slot]; }
  bool Written(std::int32_t slot) const { return done_[slot]; }

  // Opens the slot with cleared sums unless it is open or written; false when memory runs out.
  bool Open(std::int32_t slot) {
    if (open_[slot] || done_[slot]) return true;
    RowAccumulator* acc = free_;
    if (acc) {
      free_ = acc->next;
      for (std::uint64_t n = 0; n < sumsPer_; ++n) acc->sums[n] = ColorValue{0, 0, 0, 0};
    } else {
      acc = new (std::nothrow) RowAccumulator;
      if (!acc) return false;
      acc->sums = AllocRow(sumsPer_);
      if (!acc->sums) {
        delete acc;
        return false;
      }
    }
    acc->weight = 0.0f;
    open_[slot] = acc;
    return true;
  }

  // Marks the slot written and puts its accumulator on the free list.
  void Release(std::int32_t slot) {
    RowAccumulator* acc = open_[slot];
    open_[slot] = nullptr;
    done_[slot] = true;
    acc->next = free_;
    free_ = acc;
  }

 private:
  std::uint32_t count_;
  std::uint64_t sumsPer_;
  std::unique_ptr<RowAccumulator*[]> open_;
  std::unique_ptr<bool[]> done_;
  RowAccumulator* free_ = nullptr;
};

inline void AddWeighted(ColorValue& sum, float w, const ColorValue& s) {
  sum.r += w * s.r;
  sum.g += w * s.g;
  sum.b += w * s.b;
  sum.a += w * s.a;
}

// Adds weight to an open accumulator and reports whether its weights are complete.
bool AddWeight(RowAccumulator& acc, float w) {
  acc.weight += w;
  return acc.weight + kMinWeight >= 1.0f;
}

}  // namespace

HRESULT BoxConverter::ResampleTent2D() {
  if (!BothColorKind()) return E_FAIL;
  PixelCodec& s = *srcCodec;
  PixelCodec& d = *dstCodec;
  if (s.depth != 1 || d.depth != 1) return E_FAIL;
  const std::unique_ptr<TentTable> xTable = BuildTentTable(s.width, d.width, !(filter & FilterClampU));
  const std::unique_ptr<TentTable> yTable = BuildTentTable(s.height, d.height, !(filter & FilterClampV));
  if (!xTable || !yTable) return E_FAIL;

  AccumulatorSlots rows(d.height, d.width);
  RowBuffer source = AllocRow(s.width);
  std::unique_ptr<RowAccumulator*[]> targets(new (std::nothrow) RowAccumulator*[yTable->longestRecord + 1]);
  if (!rows.Ok() || !source || !targets) return E_OUTOFMEMORY;

  for (std::uint32_t i = 0; i < s.height; ++i) {
    const TentRecord yRecord = yTable->Record(i);
    for (const TentEntry& e : yRecord)
      if (!rows.Open(e.index)) return E_OUTOFMEMORY;
    s.DecodeRow(i, 0, source.get());
    // Rows written already (weights complete a rounding step early) take no late entries.
    for (std::uint32_t n = 0; n < yRecord.size(); ++n) targets[n] = rows.Get(yRecord.first[n].index);

    for (std::uint32_t c = 0; c < s.width; ++c) {
      const ColorValue pixel = source[c];
      const TentRecord xRecord = xTable->Record(c);
      for (std::uint32_t n = 0; n < yRecord.size(); ++n) {
        if (!targets[n]) continue;
        ColorValue* sums = targets[n]->sums.get();
        const float wy = yRecord.first[n].weight;
        for (const TentEntry& x : xRecord) AddWeighted(sums[x.index], x.weight * wy, pixel);
      }
    }

    for (const TentEntry& e : yRecord) {
      RowAccumulator* acc = rows.Get(e.index);
      if (!acc || !AddWeight(*acc, e.weight)) continue;
      d.EncodeRow(std::uint32_t(e.index), 0, acc->sums.get());
      rows.Release(e.index);
    }
  }
  // Rows whose weights never reached 1 are written from their sums as they are.
  for (std::uint32_t y = 0; y < d.height; ++y) {
    if (RowAccumulator* acc = rows.Get(std::int32_t(y))) {
      d.EncodeRow(y, 0, acc->sums.get());
      rows.Release(std::int32_t(y));
    }
  }
  return S_OK;
}

HRESULT BoxConverter::ResampleTent3D() {
  if (!BothColorKind()) return E_FAIL;
  PixelCodec& s = *srcCodec;
  PixelCodec& d = *dstCodec;
  const std::unique_ptr<TentTable> xTable = BuildTentTable(s.width, d.width, !(filter & FilterClampU));
  const std::unique_ptr<TentTable> yTable = BuildTentTable(s.height, d.height, !(filter & FilterClampV));
  const std::unique_ptr<TentTable> zTable = BuildTentTable(s.depth, d.depth, !(filter & FilterClampW));
  if (!xTable || !yTable || !zTable) return E_FAIL;

  const std::uint64_t sliceSize = std::uint64_t(d.width) * d.height;
  AccumulatorSlots slices(d.depth, sliceSize);
  RowBuffer source = AllocRow(s.width);
  std::unique_ptr<RowAccumulator*[]> targets(new (std::nothrow) RowAccumulator*[zTable->longestRecord + 1]);
  if (!slices.Ok() || !source || !targets) return E_OUTOFMEMORY;

  auto encodeSlice = [&](std::uint32_t z, const RowAccumulator& acc) {
    for (std::uint32_t y = 0; y < d.height; ++y) d.EncodeRow(y, z, acc.sums.get() + std::uint64_t(y) * d.width);
  };

  for (std::uint32_t i = 0; i < s.depth; ++i) {
    const TentRecord zRecord = zTable->Record(i);
    for (const TentEntry& e : zRecord)
      if (!slices.Open(e.index)) return E_OUTOFMEMORY;
    for (std::uint32_t n = 0; n < zRecord.size(); ++n) targets[n] = slices.Get(zRecord.first[n].index);

    for (std::uint32_t j = 0; j < s.height; ++j) {
      const TentRecord yRecord = yTable->Record(j);
      s.DecodeRow(j, i, source.get());
      for (std::uint32_t c = 0; c < s.width; ++c) {
        const ColorValue pixel = source[c];
        const TentRecord xRecord = xTable->Record(c);
        for (std::uint32_t n = 0; n < zRecord.size(); ++n) {
          if (!targets[n]) continue;
          const float wz = zRecord.first[n].weight;
          for (const TentEntry& y : yRecord) {
            ColorValue* sums = targets[n]->sums.get() + std::uint64_t(y.index) * d.width;
            for (const TentEntry& x : xRecord) AddWeighted(sums[x.index], (x.weight * wz) * y.weight, pixel);
          }
        }
      }
    }

    for (const TentEntry& e : zRecord) {
      RowAccumulator* acc = slices.Get(e.index);
      if (!acc || !AddWeight(*acc, e.weight)) continue;
      encodeSlice(std::uint32_t(e.index), *acc);
      slices.Release(e.index);
    }
  }
  for (std::uint32_t z = 0; z < d.depth; ++z) {
    if (RowAccumulator* acc = slices.Get(std::int32_t(z))) {
      encodeSlice(z, *acc);
      slices.Release(std::int32_t(z));
    }
  }
  return S_OK;
}

}  // namespace pixel
