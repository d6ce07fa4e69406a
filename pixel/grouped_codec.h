// The row machinery of the formats whose pixels are stored in groups: the pairs of UYVY and YUY2
// and the 4x4 blocks of the block formats. A single pixel of such a format cannot be read or
// written by itself, so the codec keeps one unit row (as many pixel rows as a unit is high, across
// the work box widened to whole units) as ColorValues: it reads a unit row from memory when one of
// its rows is decoded, takes encoded rows into it, and writes it back when another unit row is
// needed or the codec is destroyed. What a unit holds is the Units policy's: it converts one unit
// row between memory and the cached pixel rows.
//
// The work box keeps surface coordinates (the codec is built with 0 bits per pixel). Units the work
// box covers only in part are read before they are encoded, so the pixels outside the box keep
// their values (as far as re-encoding the unit allows). A unit row revisited above the furthest one
// reached is always read back: the rows between hold encoded pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "api/win32.h"
#include "pixel/format_table.h"
#include "pixel/pixel_codec.h"
#include "pixel/row_buffer.h"

namespace pixel {

// The tallest unit the codec caches: the 12 rows of the largest block the table's rows may have.
inline constexpr std::uint32_t kTallestUnit = 12;

// Units: a policy with
//   void Read(const std::uint8_t* units, std::uint32_t count, ColorValue* const* rows) const;
//   void Write(ColorValue* const* rows, std::uint32_t count, std::uint8_t* units) const;
// which convert the `count` units stored from `units` on to and from the cached rows (rows[i] is
// pixel row i of the unit row, entry 0 the first unit's first column). Write touches only the bytes
// of those units.
template <class Units>
class GroupedCodec final : public PixelCodec {
 public:
  // The caller keeps box.bits alive for the codec's lifetime. A codec whose cache could not be
  // allocated still exists: its row operations then do nothing.
  GroupedCodec(const PixelBox& box, const BlockShape& unit, const Units& units)
      : PixelCodec(box, 0, CodecMode::kColor), unit_(unit), units_(units) {
    spanLeft_ = left - left % unit_.width;
    const std::uint64_t spanRight = (std::uint64_t{right} + unit_.width - 1) / unit_.width * unit_.width;
    spanWidth_ = static_cast<std::uint32_t>(spanRight - spanLeft_);
    valid_ = spanRight <= 0xFFFFFFFFu && unit_.height <= kTallestUnit;
    for (std::uint32_t i = 0; i < unit_.height && valid_; ++i) {
      rows_[i] = AllocRow(spanWidth_);
      valid_ = rows_[i] != nullptr;
      cache_[i] = rows_[i].get();
    }
  }

  ~GroupedCodec() override { WriteBack(); }

  void DecodeRow(std::uint32_t y, std::uint32_t z, ColorValue* out) override {
    if (FAILED(LoadUnitRow(top + y, front + z, true))) return;
    const ColorValue* row = cache_[top + y - cachedRowBegin_] + (left - spanLeft_);
    for (std::uint32_t x = 0; x < width; ++x) out[x] = row[x];
    if (colorKeyed) ApplyColorKey(*this, out);
  }

  void EncodeRow(std::uint32_t y, std::uint32_t z, const ColorValue* in) override {
    const std::uint32_t r = top + y;
    // Units the box covers only in part must first be read, so their other pixels survive.
    const std::uint32_t unitTop = r - r % unit_.height;
    const bool partialRows = top > unitTop || std::uint64_t{bottom} < std::uint64_t{unitTop} + unit_.height;
    if (FAILED(LoadUnitRow(r, front + z, spanWidth_ != width || partialRows))) return;
    ColorValue* row = cache_[r - cachedRowBegin_] + (left - spanLeft_);
    for (std::uint32_t x = 0; x < width; ++x) row[x] = in[x];
    dirty_ = true;
  }

 private:
  std::uint8_t* UnitRowStart(std::uint32_t unitTop, std::uint32_t slice) const {
    return bits + std::ptrdiff_t(slice) * slicePitch + std::ptrdiff_t(unitTop / unit_.height) * rowPitch +
           std::ptrdiff_t(spanLeft_ / unit_.width) * unit_.bytes;
  }

  HRESULT LoadUnitRow(std::uint32_t r, std::uint32_t slice, bool read) {
    if (!valid_) return E_OUTOFMEMORY;
    if (r >= cachedRowBegin_ && r < cachedRowEnd_ && slice >= cachedSliceBegin_ && slice < cachedSliceEnd_) return S_OK;
    WriteBack();
    const std::uint32_t unitTop = r - r % unit_.height;
    cachedRowBegin_ = unitTop;
    cachedRowEnd_ = unitTop + unit_.height;
    cachedSliceBegin_ = slice;
    cachedSliceEnd_ = slice + 1;
    // Rows at or past the furthest unit row reached are new ground; one revisited is read back.
    if (unitTop >= highestUnitRow_) {
      highestUnitRow_ = unitTop;
      if (!read) return S_OK;
    }
    units_.Read(UnitRowStart(unitTop, slice), spanWidth_ / unit_.width, cache_.data());
    return S_OK;
  }

  void WriteBack() {
    if (!dirty_ || !valid_) return;
    units_.Write(cache_.data(), spanWidth_ / unit_.width, UnitRowStart(cachedRowBegin_, cachedSliceBegin_));
    dirty_ = false;
  }

  const BlockShape unit_;
  const Units units_;
  std::array<RowBuffer, kTallestUnit> rows_;  // unit_.height of them, spanWidth_ entries each
  std::array<ColorValue*, kTallestUnit> cache_{};
  std::uint32_t spanLeft_ = 0;
  std::uint32_t spanWidth_ = 0;
  std::uint32_t cachedRowBegin_ = 0, cachedRowEnd_ = 0;
  std::uint32_t cachedSliceBegin_ = 0, cachedSliceEnd_ = 0;
  std::uint32_t highestUnitRow_ = 0;
  bool dirty_ = false;
  bool valid_ = false;
};

}  // namespace pixel
