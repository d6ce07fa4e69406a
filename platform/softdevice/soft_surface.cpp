/*
 * Implements SoftSurface: pixel memory held through a shared PageBlock, at most one lock at a
 * time, and copy-on-write. A writing lock goes through WritableBits, which first gives the surface
 * a private copy when another surface shares its memory; a read-only lock uses the current memory
 * as it is. Ending a writing lock reports to the owner through SurfaceWritten, and GetDevice is
 * answered by the owner.
 */
#include "platform/softdevice/soft_surface.h"

#include <cstring>
#include <new>

namespace softdevice {

SoftSurface::SoftSurface(SurfaceOwner& owner, const SurfaceLayout& layout, D3DFORMAT format, D3DRESOURCETYPE type,
                         DWORD usage, D3DPOOL pool, bool lockable)
    : ComObject(0),  // its owner holds the object; references only keep the owner alive
      owner_(owner),
      layout_(layout),
      format_(format),
      type_(type),
      usage_(usage),
      pool_(pool),
      lockable_(lockable),
      memory_(std::make_shared<base::PageBlock>(layout.bytes)) {}

SoftSurface::~SoftSurface() = default;

HRESULT SoftSurface::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  return owner_.OwnerDevice(device);
}

HRESULT SoftSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{
      format_,       type_,         usage_, pool_, static_cast<UINT>(layout_.bytes), D3DMULTISAMPLE_NONE,
      layout_.width, layout_.height};
  return S_OK;
}

// Inside the surface, not inverted, and on storage-unit boundaries (4x4 blocks for DXT,
// pixel pairs for YUV) except where an edge meets the surface's own edge.
bool SoftSurface::RectFits(const RECT& rect) const {
  // Negative and inverted rectangles are refused; an empty one, with left equal to right, is
  // allowed.
  if (rect.left < 0 || rect.top < 0 || rect.left > rect.right || rect.top > rect.bottom) return false;
  const auto right = static_cast<UINT>(rect.right), bottom = static_cast<UINT>(rect.bottom);
  if (right > layout_.width || bottom > layout_.height) return false;
  // For 4 x 4 blocks on a 10 x 10 surface, a right edge of 10 passes because it is the surface
  // edge, 8 passes on the grid, and 6 fails; the left and top edges must lie on the grid.
  const auto endsOnGrid = [](UINT value, UINT step, UINT edge) { return value % step == 0 || value == edge; };
  return static_cast<UINT>(rect.left) % layout_.blockWidth == 0 &&
         static_cast<UINT>(rect.top) % layout_.blockHeight == 0 &&
         endsOnGrid(right, layout_.blockWidth, layout_.width) &&
         endsOnGrid(bottom, layout_.blockHeight, layout_.height);
}

std::uint8_t* SoftSurface::WritableBits() {
  // A use count above one means another surface shows this memory; the copy replaces it only here,
  // so the others keep the old block, and if the copy throws, memory_ is unchanged.
  if (memory_.use_count() > 1) {
    auto copy = std::make_shared<base::PageBlock>(memory_->Bytes());
    std::memcpy(copy->Bits(), memory_->Bits(), memory_->Bytes());
    memory_ = std::move(copy);
  }
  return memory_->Bits();
}

HRESULT SoftSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // Only one lock at a time; a second LockRect fails until UnlockRect.
  if (!locked || !lockable_ || locked_) return D3DERR_INVALIDCALL;
  if (rect && !RectFits(*rect)) return D3DERR_INVALIDCALL;
  HRESULT injected;
  if (ShouldFail(Fault::LockRect, &injected)) return injected;
  const bool readOnly = (flags & D3DLOCK_READONLY) != 0;
  std::uint8_t* start = nullptr;
  try {
    start = readOnly ? memory_->Bits() : WritableBits();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (rect) {
    // The offset counts whole storage units; with 4 x 4 blocks, a top of 8 and a left of 12 give
    // row 2 and unit 3, so start moves by 2 * pitch + 3 * blockBytes, computed in 64 bits.
    const std::uint64_t row = static_cast<UINT>(rect->top) / layout_.blockHeight;
    const std::uint64_t unit = static_cast<UINT>(rect->left) / layout_.blockWidth;
    start += row * static_cast<std::uint64_t>(layout_.pitch) + unit * layout_.blockBytes;
  }
  // The pitch is that of the whole surface, whatever rectangle was locked.
  locked->Pitch = layout_.pitch;
  locked->pBits = start;
  locked_ = true;
  lockedReadOnly_ = readOnly;
  return S_OK;
}

HRESULT SoftSurface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // A read-only lock ends without notifying the owner, so the rasterizer's cached copy stays
  // current.
  if (!lockedReadOnly_) owner_.SurfaceWritten();
  return S_OK;
}

RasterSurface SoftSurface::AsRasterSurface() const {
  // Uses the memory pointer as it is now; after WritableBits or ShareMemoryOf replace the memory,
  // the view must be taken again.
  return RasterSurface{memory_->Bits(), layout_.pitch, layout_.width, layout_.height, format_};
}

}  // namespace softdevice
