// Weight tables of the linear filter: two source samples per destination index along one axis.
#pragma once

#include <cstdint>
#include <memory>

namespace pixel {

struct LinearTap {
  std::int32_t firstIndex;
  float firstWeight;
  std::int32_t secondIndex;
  float secondWeight;  // 1 - firstWeight
};

// dstSize taps from a source axis of srcSize (> 0) pixels; wrap sends positions beyond an edge to
// the opposite edge, otherwise they take the edge pixel. Null when memory runs out; caller owns it.
std::unique_ptr<LinearTap[]> BuildLinearTaps(std::uint32_t dstSize, std::uint32_t srcSize, bool wrap);

}  // namespace pixel
