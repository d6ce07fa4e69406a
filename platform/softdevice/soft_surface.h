// A surface of the software device: pixel memory with a lock, owned by a texture level or
// by the device's swap chain.
#pragma once

#include <memory>

#include "api/d3d8.h"
#include "base/com_object.h"
#include "base/page_memory.h"
#include "platform/softdevice/rasterizer.h"
#include "platform/softdevice/soft_hooks.h"
#include "platform/softdevice/surface_layout.h"

namespace softdevice {

// The object a surface belongs to. While a surface has references it keeps its owner alive.
class SurfaceOwner {
 public:
  virtual void SurfaceInUse() = 0;    // the surface's count went from 0 to 1
  virtual void SurfaceIdle() = 0;     // the surface's count went back to 0 (may destroy the owner)
  virtual void SurfaceWritten() = 0;  // a writing lock ended
  // *device receives one reference, or the call fails once the device is gone.
  virtual HRESULT OwnerDevice(IDirect3DDevice8** device) = 0;

 protected:
  ~SurfaceOwner() = default;
};

// The pixel memory of a surface may be shared with other surfaces of the same device: UpdateTexture
// hands the destination's levels the source's memory instead of a copy. A surface that is about to
// be written (a writing lock, WritableBits) first takes a private copy if its memory is shared.
class SoftSurface final : public base::ComObject<SoftSurface, IDirect3DSurface8> {
 public:
  // Memory is zero-filled. Throws std::bad_alloc when it cannot be had.
  SoftSurface(SurfaceOwner& owner, const SurfaceLayout& layout, D3DFORMAT format, D3DRESOURCETYPE type, DWORD usage,
              D3DPOOL pool, bool lockable);
  ~SoftSurface();

  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  const SurfaceLayout& Layout() const { return layout_; }
  D3DFORMAT Format() const { return format_; }
  const std::uint8_t* Bits() const { return memory_->Bits(); }
  // The bits for writing: a private copy first if the memory is shared. Throws std::bad_alloc.
  std::uint8_t* WritableBits();
  bool Locked() const { return locked_; }
  RasterSurface AsRasterSurface() const;
  // From now on this surface shows source's memory (same layout) until either is written.
  void ShareMemoryOf(const SoftSurface& source) { memory_ = source.memory_; }
  bool SharesMemoryWith(const SoftSurface& other) const { return memory_ == other.memory_; }

  // A surface's references keep its owner alive; the owner holds the object itself.
  void OnFirstReference() { owner_.SurfaceInUse(); }
  void OnLastReference() { owner_.SurfaceIdle(); }  // may destroy this surface together with its owner

 private:
  bool RectFits(const RECT& rect) const;

  LiveObject live_;
  SurfaceOwner& owner_;
  SurfaceLayout layout_;
  D3DFORMAT format_;
  D3DRESOURCETYPE type_;
  DWORD usage_;
  D3DPOOL pool_;
  bool lockable_;
  std::shared_ptr<base::PageBlock> memory_;
  bool locked_ = false;
  bool lockedReadOnly_ = false;
};

}  // namespace softdevice
