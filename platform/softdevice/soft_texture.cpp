/*
 * SoftTexture builds its chain of level surfaces and acts as their SurfaceOwner. A level's first
 * and last references add to and release the texture's own count, and a writing unlock advances
 * the generation the rasterizer uses to check its cached copies. The texture holds its device from
 * construction to destruction, so the device object outlives every texture.
 */
#include "platform/softdevice/soft_texture.h"

#include "platform/softdevice/soft_device.h"

namespace softdevice {

SoftTexture::SoftTexture(SoftDevice& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : device_(device), format_(format), pool_(pool) {
  // Only default-pool textures sit where the processor cannot reach them.
  const bool lockable = pool != D3DPOOL_DEFAULT;
  // With LevelExtent halving each side, a 256 x 64 texture with 9 levels runs 256 x 64, 128 x 32,
  // ... 4 x 1, 2 x 1, 1 x 1.
  for (UINT level = 0; level < levels; ++level) {
    const auto layout = LayoutSurface(format, LevelExtent(width, level), LevelExtent(height, level));
    levels_.push_back(std::make_unique<SoftSurface>(static_cast<SurfaceOwner&>(*this), *layout, format,
                                                    D3DRTYPE_SURFACE, usage, pool, lockable));
    // These raster views go stale when a level's memory is replaced; AsRasterTexture takes them
    // again.
    rasterLevels_.push_back(levels_.back()->AsRasterSurface());
  }
  raster_.identity = this;
  // Points into rasterLevels_, which is never resized after this constructor, so the pointer stays
  // valid.
  raster_.levels = rasterLevels_.data();
  raster_.levelCount = levels;
  // The hold comes last, so a constructor that throws partway never holds the device.
  device_.Hold();
}

SoftTexture::~SoftTexture() {
  // The rasterizer drops what it keeps for this texture before the levels' memory goes.
  device_.ForgetTexture(this);
  levels_.clear();
  // The levels are freed first because Unhold may destroy the device.
  device_.Unhold();  // last: may destroy the device
}

HRESULT SoftTexture::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  return device_.ShareSelf(device);
}

DWORD SoftTexture::GetLevelCount() { return static_cast<DWORD>(levels_.size()); }

HRESULT SoftTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->GetDesc(desc);
}

const RasterTexture& SoftTexture::AsRasterTexture() {
  // Each level's memory may have been replaced by sharing or a private copy, so every view is
  // taken again.
  for (std::size_t level = 0; level < levels_.size(); ++level) rasterLevels_[level] = levels_[level]->AsRasterSurface();
  return raster_;
}

HRESULT SoftTexture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (!surface || level >= levels_.size()) return D3DERR_INVALIDCALL;
  // A level's first reference calls SurfaceInUse, which adds a reference to this texture.
  levels_[level]->AddRef();
  *surface = levels_[level].get();
  return S_OK;
}

}  // namespace softdevice
