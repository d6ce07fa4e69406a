/*
 * Implements the software Direct3D 8 device: it owns the back buffers, the current states, the
 * recorded state blocks and a rasterizer. Set calls go through SetState, which writes the current
 * states or, between BeginStateBlock and EndStateBlock, only the recording. DrawPrimitiveUP hands
 * the current render and stage states, stage 0's texture and the front back buffer to the
 * rasterizer; Present shows that buffer and rotates the list. The device deletes itself in
 * DestroyIfUnused once References() and its hold count are both zero, and LetGoOfStates drops what
 * it holds under a hold of its own.
 */
#include "platform/softdevice/soft_device.h"

#include <algorithm>
#include <bit>
#include <new>

#include "pixel/format_table.h"
#include "platform/softdevice/soft_direct3d.h"
#include "platform/softdevice/soft_texture.h"
#include "platform/softdevice/surface_layout.h"
#include "platform/window/back_buffer_formats.h"
#include "platform/window/presentation.h"

namespace softdevice {
namespace {

bool IsPowerOfTwo(UINT value) { return std::has_single_bit(value); }

}  // namespace

// Makes BackBufferCount render-target surfaces of the requested format and size, each owned by
// this device.
SoftDevice::SoftDevice(SoftDirect3D& d3d, const DeviceProfile& profile, const D3DPRESENT_PARAMETERS& params)
    : d3d_(&d3d), profile_(profile), params_(params) {
  const auto layout = LayoutSurface(params.BackBufferFormat, params.BackBufferWidth, params.BackBufferHeight);
  for (UINT i = 0; i < params.BackBufferCount; ++i)
    backBuffers_.push_back(std::make_unique<SoftSurface>(static_cast<SurfaceOwner&>(*this), *layout,
                                                         params.BackBufferFormat, D3DRTYPE_SURFACE,
                                                         D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true));
  d3d_->AddRef();  // last, so a failed allocation above leaves nothing held
}

SoftDevice::~SoftDevice() = default;

// Releases the states, the recording and the state blocks, then the Direct3D object. Unhold comes
// last because it may delete this, so nothing may touch members after it.
void SoftDevice::LetGoOfStates() {
  Hold();  // textures released below must not destroy the device under our feet
  state_ = DeviceState{};
  recording_.reset();
  blocks_.clear();
  inScene_ = false;
  platformwindow::FlushScreenshot();
  d3d_->Release();
  d3d_ = nullptr;
  Unhold();
}

void SoftDevice::Unhold() {
  --holds_;
  DestroyIfUnused();
}

// Callers must not use the object after this returns, since it may have been deleted.
void SoftDevice::DestroyIfUnused() {
  if (References() == 0 && holds_ == 0) delete this;
}

HRESULT SoftDevice::ShareSelf(IDirect3DDevice8** device) {
  if (References() == 0) return D3DERR_INVALIDCALL;  // the program has let go of the device
  AddRef();
  *device = this;
  return S_OK;
}

HRESULT SoftDevice::GetDirect3D(IDirect3D8** d3d) {
  if (!d3d) return D3DERR_INVALIDCALL;
  d3d_->AddRef();
  *d3d = d3d_;
  return S_OK;
}

HRESULT SoftDevice::GetDeviceCaps(D3DCAPS8* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  HRESULT injected;
  if (ShouldFail(Fault::GetDeviceCaps, &injected)) return injected;
  *caps = d3d_->Caps();
  return S_OK;
}

HRESULT SoftDevice::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  *mode = d3d_->DisplayMode();
  // In full screen, the reported mode is the back buffer's size and format with the adapter's
  // refresh rate.
  if (!params_.Windowed)
    *mode = {params_.BackBufferWidth, params_.BackBufferHeight, mode->RefreshRate, params_.BackBufferFormat};
  return S_OK;
}

HRESULT SoftDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const RGNDATA* dirtyRegion) {
  CountCall(Call::Present);
  if (sourceRect || destRect || dirtyRegion) return D3DERR_INVALIDCALL;  // whole-buffer presents only
  const SoftSurface& front = *backBuffers_.front();
  const platformwindow::PresentedFrame frame{front.Bits(), front.Layout().pitch, front.Layout().width,
                                             front.Layout().height, front.Format()};
  // A failed present leaves the buffer order unchanged.
  if (!platformwindow::PresentToWindow(destWindowOverride ? destWindowOverride : params_.hDeviceWindow, frame))
    return D3DERR_INVALIDCALL;
  // The shown buffer moves to the end: [A, B, C] becomes [B, C, A], so later drawing and clearing
  // go to B.
  std::rotate(backBuffers_.begin(), backBuffers_.begin() + 1, backBuffers_.end());
  return S_OK;
}

HRESULT SoftDevice::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  if (!surface || index >= backBuffers_.size() || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  backBuffers_[index]->AddRef();
  *surface = backBuffers_[index].get();
  return S_OK;
}

HRESULT SoftDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) {
  CountCall(Call::CreateTexture);
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  HRESULT injected;
  if (ShouldFail(Fault::CreateTexture, &injected)) return injected;
  // Pools past D3DPOOL_SCRATCH are unknown. D3DUSAGE_RENDERTARGET is the only usage bit taken, and
  // only in the default pool.
  if (pool > D3DPOOL_SCRATCH || (usage & ~D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // A zero width or height gets no layout and is refused below.
  const auto layout = width && height ? LayoutSurface(format, width, height) : std::nullopt;
  const pixel::BlockShape& block = pixel::BlockShapeOf(format);  // block-compressed levels come in whole blocks
  // With a 4 x 4 block shape, 8 x 6 is refused because 6 % 4 is not zero.
  if (!layout || (pixel::IsBlockCompressed(format) && (width % block.width || height % block.height)))
    return D3DERR_INVALIDCALL;
  const UINT fullChain = FullChainLength(width, height);
  if (pool != D3DPOOL_SCRATCH) {  // scratch textures ignore what the adapter can do
    const D3DDISPLAYMODE mode = d3d_->DisplayMode();
    if (FAILED(
            d3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, usage, D3DRTYPE_TEXTURE, format)))
      return D3DERR_INVALIDCALL;
    const DWORD caps = profile_.textureCaps;
    const bool nonPow2 = !IsPowerOfTwo(width) || !IsPowerOfTwo(height);
    const bool conditional = (caps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    if (width > profile_.maxTextureSize || height > profile_.maxTextureSize) return D3DERR_INVALIDCALL;
    // Under D3DPTEXTURECAPS_POW2, a non-power-of-two size passes only when NONPOW2CONDITIONAL is
    // set and exactly one level is asked for. levels = 0 means the full chain, so it is refused
    // too.
    if ((caps & D3DPTEXTURECAPS_POW2) && nonPow2 && (!conditional || levels != 1)) return D3DERR_INVALIDCALL;
    if ((caps & D3DPTEXTURECAPS_SQUAREONLY) && width != height) return D3DERR_INVALIDCALL;
    // Held in 64 bits so height * aspect cannot wrap. With aspect 8, 1024 x 64 is refused because
    // 1024 > 64 * 8 = 512.
    const std::uint64_t aspect = profile_.maxAspectRatio;
    if (aspect && (width > height * aspect || height > width * aspect)) return D3DERR_INVALIDCALL;
    // Without mipmap support, 0 (the full chain) becomes one level.
    if (!(caps & D3DPTEXTURECAPS_MIPMAP)) {
      if (levels > 1) return D3DERR_INVALIDCALL;
      levels = 1;
    }
  }
  // This also applies to scratch textures, which keep whatever level count they asked for, up to
  // the full chain.
  if (levels == 0) levels = fullChain;
  if (levels > fullChain) return D3DERR_INVALIDCALL;
  try {
    *texture = new SoftTexture(*this, width, height, levels, usage, format, pool);
  } catch (const std::bad_alloc&) {
    // Running out of memory in the default pool is reported as running out of video memory.
    return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT SoftDevice::UpdateTexture(IDirect3DTexture8* source, IDirect3DTexture8* destination) {
  CountCall(Call::UpdateTexture);
  auto* from = dynamic_cast<SoftTexture*>(source);
  auto* to = dynamic_cast<SoftTexture*>(destination);
  // dynamic_cast turns textures of other implementations into null, and both textures must also
  // belong to this device.
  if (!from || !to || &from->Device() != this || &to->Device() != this) return D3DERR_INVALIDCALL;
  if (from->Pool() != D3DPOOL_SYSTEMMEM || to->Pool() != D3DPOOL_DEFAULT || from->Format() != to->Format())
    return D3DERR_INVALIDCALL;
  // The destination's levels take the source's smallest ones; its top must match one of them.
  const UINT fromLevels = from->GetLevelCount(), toLevels = to->GetLevelCount();
  if (fromLevels < toLevels) return D3DERR_INVALIDCALL;
  // For example, a 5-level 256 x 256 source and a 3-level destination give skipped = 2, so the
  // destination's top must be 64 x 64, the size of the source's level 2.
  const UINT skipped = fromLevels - toLevels;
  const SurfaceLayout& fromTop = from->Level(skipped).Layout();
  if (fromTop.width != to->Level(0).Layout().width || fromTop.height != to->Level(0).Layout().height)
    return D3DERR_INVALIDCALL;
  // A locked level on either side refuses the update before any injected fault is consulted.
  for (UINT level = 0; level < toLevels; ++level)
    if (from->Level(skipped + level).Locked() || to->Level(level).Locked()) return D3DERR_INVALIDCALL;
  HRESULT injected;
  if (ShouldFail(Fault::UpdateTexture, &injected)) return injected;
  // The destination takes the source's memory; whichever of the two is written next copies first.
  for (UINT level = 0; level < toLevels; ++level) to->Level(level).ShareMemoryOf(from->Level(skipped + level));
  to->Touch();
  return S_OK;
}

HRESULT SoftDevice::BeginScene() {
  // Scenes do not nest; a second BeginScene fails until EndScene.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return S_OK;
}

HRESULT SoftDevice::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return S_OK;
}

HRESULT SoftDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
  CountCall(Call::Clear);
  if ((count && !rects) || flags != D3DCLEAR_TARGET) return D3DERR_INVALIDCALL;  // no depth or stencil buffer
  SoftSurface& target = *backBuffers_.front();
  const SurfaceLayout& layout = target.Layout();
  std::uint8_t* const bits = target.WritableBits();  // back buffers never share their memory
  const platformwindow::BackBufferFormat& format = *platformwindow::FindBackBufferFormat(target.Format());
  const D3DRECT whole{0, 0, static_cast<LONG>(layout.width), static_cast<LONG>(layout.height)};
  // count = 0 clears the whole buffer.
  const D3DRECT* first = count ? rects : &whole;
  for (const D3DRECT* rect = first; rect != first + (count ? count : 1); ++rect) {
    // Each rectangle is clipped to the buffer; an empty or inverted one fills nothing because its
    // loops never run.
    const LONG x1 = std::max(rect->x1, whole.x1), x2 = std::min(rect->x2, whole.x2);
    const LONG y1 = std::max(rect->y1, whole.y1), y2 = std::min(rect->y2, whole.y2);
    for (LONG y = y1; y < y2; ++y) {
      std::uint8_t* row = bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(layout.pitch);
      for (LONG x = x1; x < x2; ++x) platformwindow::WriteBackBufferPixel(format, row, static_cast<UINT>(x), color);
    }
  }
  return S_OK;
}

// While a block is being recorded, Get calls keep returning the values from before recording.
HRESULT SoftDevice::SetState(const StateKey& key, StateValue value) {
  if (recording_)
    recording_->Record(key, std::move(value));  // recorded calls are not applied
  else
    WriteState(state_, key, value);
  return S_OK;
}

HRESULT SoftDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= D3D_RENDERSTATE_COUNT) return D3DERR_INVALIDCALL;
  return SetState({StateKey::Render, state, 0}, {value, {}, {}});
}

HRESULT SoftDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= D3D_RENDERSTATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return S_OK;
}

HRESULT SoftDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= D3D_TEXTURE_STAGE_COUNT || type >= D3D_TEXTURESTAGESTATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = state_.stage[stage][type];
  return S_OK;
}

HRESULT SoftDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= D3D_TEXTURE_STAGE_COUNT || type >= D3D_TEXTURESTAGESTATE_COUNT) return D3DERR_INVALIDCALL;
  return SetState({StateKey::Stage, type, stage}, {value, {}, {}});
}

HRESULT SoftDevice::GetTexture(DWORD stage, IDirect3DTexture8** texture) {
  if (stage >= D3D_TEXTURE_STAGE_COUNT || !texture) return D3DERR_INVALIDCALL;
  *texture = state_.texture[stage].ShareOut();
  return S_OK;
}

HRESULT SoftDevice::SetTexture(DWORD stage, IDirect3DTexture8* texture) {
  if (stage >= D3D_TEXTURE_STAGE_COUNT) return D3DERR_INVALIDCALL;
  if (texture) {
    // Only this device's textures that the rasterizer can reach.
    auto* soft = dynamic_cast<SoftTexture*>(texture);
    if (!soft || &soft->Device() != this || soft->Pool() == D3DPOOL_SYSTEMMEM || soft->Pool() == D3DPOOL_SCRATCH)
      return D3DERR_INVALIDCALL;
  }
  return SetState({StateKey::Texture, 0, stage}, {0, base::ComPtr<IDirect3DTexture8>::Share(texture), {}});
}

HRESULT SoftDevice::SetVertexShader(DWORD handle) { return SetState({StateKey::VertexShader, 0, 0}, {handle, {}, {}}); }

HRESULT SoftDevice::GetVertexShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = state_.vertexShader;
  return S_OK;
}

HRESULT SoftDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (stream >= kStreamCount) return D3DERR_INVALIDCALL;
  return SetState({StateKey::Stream, 0, stream}, {stride, {}, base::ComPtr<IDirect3DVertexBuffer8>::Share(buffer)});
}

HRESULT SoftDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  if (stream >= kStreamCount || !buffer || !stride) return D3DERR_INVALIDCALL;
  *buffer = state_.stream[stream].ShareOut();
  *stride = state_.streamStride[stream];
  return S_OK;
}

HRESULT SoftDevice::BeginStateBlock() {
  // A second BeginStateBlock while recording is refused.
  if (recording_) return D3DERR_INVALIDCALL;
  recording_ = std::make_unique<StateBlock>();
  return S_OK;
}

HRESULT SoftDevice::EndStateBlock(DWORD* token) {
  if (!token || !recording_) return D3DERR_INVALIDCALL;
  *token = nextBlockToken_++;
  // The recorded block moves into the table and recording ends, so later Set calls change the
  // current states again.
  blocks_.emplace(*token, std::move(*recording_));
  recording_.reset();
  return S_OK;
}

HRESULT SoftDevice::ApplyStateBlock(DWORD token) {
  const auto found = blocks_.find(token);
  // Applying, capturing and deleting blocks are all refused while recording.
  if (recording_ || found == blocks_.end()) return D3DERR_INVALIDCALL;
  found->second.Apply(state_);
  return S_OK;
}

HRESULT SoftDevice::CaptureStateBlock(DWORD token) {
  const auto found = blocks_.find(token);
  if (recording_ || found == blocks_.end()) return D3DERR_INVALIDCALL;
  found->second.Capture(state_);
  return S_OK;
}

HRESULT SoftDevice::DeleteStateBlock(DWORD token) {
  if (recording_ || blocks_.erase(token) == 0) return D3DERR_INVALIDCALL;
  return S_OK;
}

HRESULT SoftDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  CountCall(Call::DrawPrimitiveUP);
  // Point and line types pass here, but the rasterizer takes only triangle lists and fans, so they
  // end with its D3DERR_INVALIDCALL.
  if (!inScene_ || !vertices || stride == 0 || primitiveCount == 0 || primitiveCount > kMaxPrimitiveCount ||
      type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
    return D3DERR_INVALIDCALL;
  // Draws into the front back buffer, the one Present shows next.
  const RasterSurface target = backBuffers_.front()->AsRasterSurface();
  const RasterStates states{state_.render.data(), state_.stage, state_.vertexShader};
  auto* texture = static_cast<SoftTexture*>(state_.texture[0].Get());  // SetTexture admits only ours
  const HRESULT hr = rasterizer_.DrawPrimitiveUP(target, states, texture ? &texture->AsRasterTexture() : nullptr, type,
                                                 primitiveCount, vertices, stride);
  // As on the real platform, drawing from user memory leaves stream 0 unset.
  state_.stream[0] = {};
  state_.streamStride[0] = 0;
  // Stream 0 is cleared before hr is returned, so a draw the rasterizer refuses still clears it
  // once the checks above have passed.
  return hr;
}

}  // namespace softdevice
