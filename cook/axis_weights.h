// The weights of one axis of a resample: for every destination pixel, the list of source pixels
// it reads and their weights, built once and used for every row (or column, or slice).
//
// Destination pixel i covers source coordinates [i, i + 1) * S / D; its kernel is centred there and,
// when reducing, stretched by S / D so it spans as many source pixels as the destination pixel
// does. Each source pixel weighs the kernel's mass over its one-pixel box (see filter_kernels.h).
// Pixels outside the image are addressed by clamping to the edge or by wrapping around; taps that
// land on the same source pixel are merged. Taps are in ascending source order and normalised to
// sum 1 in double precision before rounding to float.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cook/filter_kernels.h"

namespace cook {

enum class Addressing : std::uint8_t { kClamp, kWrap };

struct Tap {
  std::uint32_t index;  // source pixel
  float weight;
};

class AxisWeights {
 public:
  // Throws CookError when either size is 0.
  AxisWeights(std::uint32_t sourceSize, std::uint32_t destinationSize, FilterKind filter, Addressing addressing);

  std::uint32_t SourceSize() const { return sourceSize_; }
  std::uint32_t DestinationSize() const { return std::uint32_t(starts_.size() - 1); }
  std::span<const Tap> Taps(std::uint32_t destination) const {
    return {taps_.data() + starts_[destination], taps_.data() + starts_[destination + 1]};
  }
  std::size_t TapCount() const { return taps_.size(); }

 private:
  std::uint32_t sourceSize_;
  std::vector<std::uint32_t> starts_;  // DestinationSize() + 1 offsets into taps_
  std::vector<Tap> taps_;
};

}  // namespace cook
