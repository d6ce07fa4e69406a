// Filling one set-up triangle: the reference loop (every pixel of the bounding box tested and
// evaluated on its own) and the fast loop (exact row spans, and for the sprite's usual states a
// kernel with stepped texel coordinates and SSE2 lanes). Both write the same bits.
#pragma once

#include <cstdint>

#include "platform/softdevice/raster_pixel.h"
#include "platform/softdevice/raster_setup.h"

namespace raster {

// The back buffer's memory; its format is the pipeline's target.
struct TargetView {
  std::uint8_t* bits;  // pixel (0, 0); the caller's memory
  std::int32_t pitch;
};

void FillTriangleReference(const TriangleSetup& tri, const PixelPipeline& pipeline, const TargetView& target);
void FillTriangleFast(const TriangleSetup& tri, const PixelPipeline& pipeline, const TargetView& target);

}  // namespace raster
