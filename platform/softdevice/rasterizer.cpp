// Placeholder until the rasterizer lands: draws nothing.
#include "platform/softdevice/rasterizer.h"

struct SoftRasterizer::Impl {};
SoftRasterizer::SoftRasterizer() : impl_(std::make_unique<Impl>()) {}
SoftRasterizer::~SoftRasterizer() = default;
HRESULT SoftRasterizer::DrawPrimitiveUP(const RasterSurface&, const RasterStates&, const RasterTexture*,
                                        D3DPRIMITIVETYPE, UINT, const void*, UINT) {
  return D3DERR_NOTAVAILABLE;
}
void SoftRasterizer::ForgetTexture(const void*) {}
