// Translation of the device's render and texture-stage states into the rasterizer's pixel pipeline.
#pragma once

#include "platform/softdevice/raster_pixel.h"
#include "platform/softdevice/rasterizer.h"

namespace raster {

// Everything but the texture and the filter, which depends on each triangle's texel density.
struct TranslatedStates {
  PixelPipeline pipeline;
  Filter magFilter = Filter::Point;
  Filter minFilter = Filter::Point;
  DWORD cullMode = D3DCULL_NONE;
};

TranslatedStates TranslateStates(const RasterStates& states);

}  // namespace raster
