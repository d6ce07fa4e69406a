/*
 * Implements the row cache and the 8-bit row source. Row first looks for the row in the cache,
 * tagged by the source's address and row number. On a miss it claims the least recently used slot
 * and decodes the bytes into it through per-byte tables built in the constructor. Normal maps are
 * then renormalised in that slot.
 */
#include "cook/row_source.h"

#include "cook/normal_map.h"
#include "cook/srgb.h"

namespace cook {

float* RowCache::Find(const void* owner, std::uint32_t y) {
  for (Slot& s : slots_)
    if (s.owner == owner && s.row == y) {
      // A counter stamp on each use; the slot with the smallest stamp is the one Claim replaces.
      s.lastUse = ++clock_;
      return s.floats.data();
    }
  return nullptr;
}

float* RowCache::Claim(const void* owner, std::uint32_t y, std::size_t rowFloats) {
  // Slots never used have lastUse 0, so they are taken before any used slot, and ties keep the
  // first slot.
  Slot* oldest = &slots_[0];
  for (Slot& s : slots_)
    if (s.lastUse < oldest->lastUse) oldest = &s;
  oldest->owner = owner;
  oldest->row = y;
  oldest->lastUse = ++clock_;
  // Resizing the slot's own vector reuses its memory when rows are the same size.
  oldest->floats.resize(rowFloats);
  return oldest->floats.data();
}

Rgba8Rows::Rgba8Rows(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::size_t rowStride,
                     ColorSpace space, bool normalMap)
    : rgba_(rgba), width_(width), height_(height), rowStride_(rowStride), normalMap_(normalMap) {
  CheckImageSize(width, height, "rgba8");
  CheckRgba8Stride(width, rowStride);
  for (int v = 0; v < 256; ++v) {
    alpha_[v] = float(v) / 255.0f;
    colour_[v] = space == ColorSpace::kSrgb ? SrgbByteToLinear(std::uint8_t(v)) : alpha_[v];
  }
}

const float* Rgba8Rows::Row(std::uint32_t y, RowCache& cache) const {
  // Rows are tagged with this source's address, so several sources can share one cache without
  // their rows mixing.
  if (float* cached = cache.Find(this, y)) return cached;
  const std::size_t rowFloats = std::size_t(width_) * kChannels;
  float* out = cache.Claim(this, y, rowFloats);
  const std::uint8_t* in = rgba_ + std::size_t(y) * rowStride_;
  for (std::size_t i = 0; i < rowFloats; i += kChannels) {
    out[i] = colour_[in[i]];
    out[i + 1] = colour_[in[i + 1]];
    out[i + 2] = colour_[in[i + 2]];
    out[i + 3] = alpha_[in[i + 3]];
  }
  if (normalMap_) RenormaliseRow(out, width_);
  return out;
}

}  // namespace cook
