// A texture of the software device: a chain of level surfaces in one format and pool.
#pragma once

#include <memory>
#include <vector>

#include "api/d3d8.h"
#include "base/com_object.h"
#include "platform/softdevice/rasterizer.h"
#include "platform/softdevice/soft_surface.h"

namespace softdevice {

class SoftDevice;

class SoftTexture final : public base::ComObject<SoftTexture, IDirect3DTexture8>, private SurfaceOwner {
 public:
  // Levels already resolved (at least 1, at most the full chain). Throws std::bad_alloc.
  // The texture keeps its device's object alive until it is destroyed.
  SoftTexture(SoftDevice& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~SoftTexture();

  HRESULT GetDevice(IDirect3DDevice8** device) override;
  DWORD GetLevelCount() override;
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;

  const SoftDevice& Device() const { return device_; }
  D3DPOOL Pool() const { return pool_; }
  D3DFORMAT Format() const { return format_; }
  SoftSurface& Level(UINT level) { return *levels_[level]; }
  // Marks every level as possibly changed (for the rasterizer's cached copies).
  void Touch() { ++raster_.generation; }
  // The levels as the rasterizer reads them, with their memory as it is now (levels may have
  // taken another texture's memory or a private copy since the last call).
  const RasterTexture& AsRasterTexture();

 private:
  void SurfaceInUse() override { AddRef(); }
  void SurfaceIdle() override { Release(); }
  void SurfaceWritten() override { Touch(); }
  HRESULT OwnerDevice(IDirect3DDevice8** device) override { return GetDevice(device); }

  LiveObject live_;
  SoftDevice& device_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<std::unique_ptr<SoftSurface>> levels_;
  std::vector<RasterSurface> rasterLevels_;
  RasterTexture raster_;
};

}  // namespace softdevice
