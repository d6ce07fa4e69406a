#include "platform/softdevice/soft_surface.h"

#include <new>

namespace softdevice {

namespace {
// calloc hands large blocks out as the kernel's zero pages: no explicit clearing pass over
// memory that the loader is about to overwrite anyway. Throws like new[] so creation reports
// E_OUTOFMEMORY the same way.
std::uint8_t* ZeroedBits(std::size_t bytes) {
  void* bits = std::calloc(bytes ? bytes : 1, 1);
  if (!bits) throw std::bad_alloc();
  return static_cast<std::uint8_t*>(bits);
}
}  // namespace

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
      bits_(ZeroedBits(layout.bytes)) {}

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
  if (rect.left < 0 || rect.top < 0 || rect.left > rect.right || rect.top > rect.bottom) return false;
  const auto right = static_cast<UINT>(rect.right), bottom = static_cast<UINT>(rect.bottom);
  if (right > layout_.width || bottom > layout_.height) return false;
  const auto endsOnGrid = [](UINT value, UINT step, UINT edge) { return value % step == 0 || value == edge; };
  return static_cast<UINT>(rect.left) % layout_.blockWidth == 0 &&
         static_cast<UINT>(rect.top) % layout_.blockHeight == 0 &&
         endsOnGrid(right, layout_.blockWidth, layout_.width) &&
         endsOnGrid(bottom, layout_.blockHeight, layout_.height);
}

HRESULT SoftSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || !lockable_ || locked_) return D3DERR_INVALIDCALL;
  if (rect && !RectFits(*rect)) return D3DERR_INVALIDCALL;
  HRESULT injected;
  if (ShouldFail(Fault::LockRect, &injected)) return injected;
  std::uint8_t* start = bits_.get();
  if (rect) {
    const std::uint64_t row = static_cast<UINT>(rect->top) / layout_.blockHeight;
    const std::uint64_t unit = static_cast<UINT>(rect->left) / layout_.blockWidth;
    start += row * static_cast<std::uint64_t>(layout_.pitch) + unit * layout_.blockBytes;
  }
  locked->Pitch = layout_.pitch;
  locked->pBits = start;
  locked_ = true;
  lockedReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
  return S_OK;
}

HRESULT SoftSurface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  if (!lockedReadOnly_) owner_.SurfaceWritten();
  return S_OK;
}

RasterSurface SoftSurface::AsRasterSurface() const {
  return RasterSurface{bits_.get(), layout_.pitch, layout_.width, layout_.height, format_};
}

}  // namespace softdevice
