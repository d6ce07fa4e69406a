/*
 * Implements the sprite renderer object. CreateSpriteRenderer takes a device reference and records
 * two state blocks: one applies the sprite's settings, the other saves and restores the caller's.
 * Draw builds a matrix from scaling, rotation centre, rotation and translation and passes it to
 * DrawTransform, which turns the source rectangle into four pre-transformed vertices and draws
 * them as a triangle fan. Begin captures the caller's state and applies the sprite's, End puts the
 * caller's back, and a draw made outside such a pair opens and closes one itself.
 */
#include "sprite/sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "base/com_object.h"
#include "sprite/sprite_state.h"

namespace sprite {

// {6B1C0E52-8F43-4C27-9A1D-3E5B7C20D4F1}
const IID IID_SpriteRenderer = {0x6B1C0E52, 0x8F43, 0x4C27, {0x9A, 0x1D, 0x3E, 0x5B, 0x7C, 0x20, 0xD4, 0xF1}};

namespace {

// Formats whose texels carry alpha, so an opaque colour still needs blending.
constexpr D3DFORMAT kFormatsWithAlpha[] = {
    D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8,   D3DFMT_A8R3G3B2, D3DFMT_A8P8, D3DFMT_P8,
    D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_DXT2,     D3DFMT_DXT3, D3DFMT_DXT4,     D3DFMT_DXT5,
};

// Example: colour 0x80FFFFFF has alpha 0x80 and blends with any format; 0xFFFFFFFF blends only for
// a format in the list, so D3DFMT_X8R8G8B8 draws opaque.
bool NeedsBlending(D3DCOLOR color, D3DFORMAT format) {
  if ((color >> 24) != 0xFF) return true;
  return std::find(std::begin(kFormatsWithAlpha), std::end(kFormatsWithAlpha), format) != std::end(kFormatsWithAlpha);
}

// Signed comparisons; right and bottom may run past the level (clamp addressing holds the edge texel).
bool IsAcceptedRect(const RECT& r, LONG width, LONG height) {
  // For a 64 by 64 level, {0, 0, 80, 16} is accepted and {70, 0, 80, 16} is refused; left equal to
  // width passes and gives a rectangle with no width.
  return 0 <= r.left && r.left <= r.right && r.left <= width && 0 <= r.top && r.top <= r.bottom && r.top <= height;
}

class SpriteRendererImpl final : public base::ComObject<SpriteRendererImpl, SpriteRenderer> {
 public:
  HRESULT InitDevice(IDirect3DDevice8* device);
  void Destroy();

  // Answers its own identifier besides IID_IUnknown; a refused query leaves the out pointer alone.
  static bool AnswersInterface(REFIID riid) { return riid == IID_SpriteRenderer; }
  static constexpr bool kClearsOutOnRefusal = false;
  // When the last reference goes, Destroy deletes the state blocks, drops the device reference and
  // deletes the object.
  void OnLastReference() { Destroy(); }

  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT Begin() override;
  HRESULT Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const Vec2* scaling, const Vec2* rotationCenter,
               float rotation, const Vec2* translation, D3DCOLOR color) override;
  HRESULT DrawTransform(IDirect3DTexture8* texture, const RECT* sourceRect, const Mat4* transform,
                        D3DCOLOR color) override;
  HRESULT End() override;

 private:
  // The saved block captures the caller's states at Begin and End applies them again; the sprite
  // block applies the sprite's settings. Zero means not recorded.
  IDirect3DDevice8* device_ = nullptr;  // holds one reference once initialised
  bool inBegin_ = false;
  DWORD savedState_ = 0;
  DWORD spriteState_ = 0;
};

// The device reference is taken before the caps query, so Destroy releases it even when the query
// fails and CreateSpriteRenderer gives up.
HRESULT SpriteRendererImpl::InitDevice(IDirect3DDevice8* device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  device_ = device;
  device_->AddRef();
  D3DCAPS8 caps{};
  const HRESULT capsResult = device_->GetDeviceCaps(&caps);
  if (FAILED(capsResult)) return capsResult;
  // Both blocks come from the same recording calls, so the saved block covers every state the
  // sprite block changes, plus the texture, stream and blend switch that draws set.
  savedState_ = RecordSpriteStateBlock(device_, caps, true);
  spriteState_ = RecordSpriteStateBlock(device_, caps, false);
  return S_OK;
}

void SpriteRendererImpl::Destroy() {
  if (device_ != nullptr) {
    if (spriteState_ != 0) device_->DeleteStateBlock(spriteState_);
    if (savedState_ != 0) device_->DeleteStateBlock(savedState_);
    device_->Release();
  }
  delete this;
}

HRESULT SpriteRendererImpl::GetDevice(IDirect3DDevice8** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  *device = device_;
  device_->AddRef();
  return S_OK;
}

HRESULT SpriteRendererImpl::Begin() {
  // Nesting is refused, because a second capture would overwrite the caller's saved state with the
  // sprite's.
  if (inBegin_) return E_FAIL;
  // Capture comes before apply; the other order would save the sprite's own settings and End would
  // restore nothing of the caller's.
  device_->CaptureStateBlock(savedState_);
  device_->ApplyStateBlock(spriteState_);
  inBegin_ = true;
  return S_OK;
}

HRESULT SpriteRendererImpl::End() {
  if (!inBegin_) return E_FAIL;
  device_->ApplyStateBlock(savedState_);
  inBegin_ = false;
  return S_OK;
}

HRESULT SpriteRendererImpl::Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const Vec2* scaling,
                                 const Vec2* rotationCenter, float rotation, const Vec2* translation, D3DCOLOR color) {
  // Each of these is filled and passed only when its pointer is given; ComposeTransform gets null
  // for the absent ones.
  Vec3 scaling3, center3, translation3;
  if (scaling != nullptr) scaling3 = {scaling->x, scaling->y, 1.0f};
  if (rotationCenter != nullptr) center3 = {rotationCenter->x, rotationCenter->y, 0.0f};
  if (translation != nullptr) translation3 = {translation->x, translation->y, 0.0f};
  Quat turn;
  const bool rotates = rotation != 0.0f;
  // An exact zero passes no rotation at all. For rotation = π/2 the half angle is -π/4, giving the
  // quaternion (0, 0, -0.7071, 0.7071) about the z axis.
  if (rotates) {
    // The negated half angle turns positive angles counter-clockwise on a y-down screen.
    const float halfAngle = -0.5f * rotation;
    turn = {0.0f, 0.0f, std::sin(halfAngle), std::cos(halfAngle)};
  }
  Mat4 transform;
  ComposeTransform(&transform, nullptr, nullptr, scaling != nullptr ? &scaling3 : nullptr,
                   rotationCenter != nullptr ? &center3 : nullptr, rotates ? &turn : nullptr,
                   translation != nullptr ? &translation3 : nullptr);
  return DrawTransform(texture, sourceRect, &transform, color);
}

HRESULT SpriteRendererImpl::DrawTransform(IDirect3DTexture8* texture, const RECT* sourceRect, const Mat4* transform,
                                          D3DCOLOR color) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  // A texture of 256 by 128 with source {64, 0, 128, 32} gives w = 64, h = 32, u from 0.25 to 0.5
  // and v from 0 to 0.25; with no source rectangle the whole level is used and u, v run from 0 to
  // 1.
  const LONG width = static_cast<LONG>(desc.Width), height = static_cast<LONG>(desc.Height);
  RECT rect{0, 0, width, height};
  if (sourceRect != nullptr) {
    if (!IsAcceptedRect(*sourceRect, width, height)) return D3DERR_INVALIDCALL;
    rect = *sourceRect;
  }
  const float w = static_cast<float>(rect.right - rect.left), h = static_cast<float>(rect.bottom - rect.top);
  const float invWidth = 1.0f / static_cast<float>(desc.Width);
  const float invHeight = 1.0f / static_cast<float>(desc.Height);
  const float uLeft = static_cast<float>(rect.left) * invWidth, uRight = static_cast<float>(rect.right) * invWidth;
  const float vTop = static_cast<float>(rect.top) * invHeight;
  const float vBottom = static_cast<float>(rect.bottom) * invHeight;

  // Corners go top-left, bottom-left, bottom-right, top-right around the rectangle's origin, so a
  // fan from the first corner makes the two triangles that cover it.
  SpriteVertex quad[4] = {
      {0.0f, 0.0f, 0.0f, 1.0f, color, uLeft, vTop},
      {0.0f, h, 0.0f, 1.0f, color, uLeft, vBottom},
      {w, h, 0.0f, 1.0f, color, uRight, vBottom},
      {w, 0.0f, 0.0f, 1.0f, color, uRight, vTop},
  };
  for (SpriteVertex& vertex : quad) {
    Vec4 position{vertex.x, vertex.y, vertex.z, vertex.rhw};
    // Without a matrix the corners stay at the origin with w = 1.
    if (transform != nullptr) TransformVec4(&position, &position, transform);
    // The device samples pixel centres at integer coordinates: move corners half a pixel up-left.
    vertex.x = position.x - 0.5f * position.w;
    vertex.y = position.y - 0.5f * position.w;
    vertex.z = position.z;
    // The half-pixel offset is scaled by w and rhw is its reciprocal, so with w = 1 a corner at
    // (0, 0) lands at (-0.5, -0.5).
    vertex.rhw = 1.0f / position.w;
  }

  const bool blend = NeedsBlending(color, desc.Format);
  // Outside a Begin/End pair this draw makes its own pair and returns End's result; inside one,
  // the caller's End restores the state.
  const bool ownsPair = !inBegin_;
  if (ownsPair) {
    const HRESULT begun = Begin();
    if (FAILED(begun)) return begun;
  }
  device_->SetTexture(0, texture);
  // The saved block holds this switch as well, so the caller's setting comes back at End.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? 1 : 0);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SpriteVertex));
  if (ownsPair) return End();
  return S_OK;
}

}  // namespace

HRESULT CreateSpriteRenderer(IDirect3DDevice8* device, SpriteRenderer** renderer) {
  if (device == nullptr || renderer == nullptr) return D3DERR_INVALIDCALL;
  auto* created = new (std::nothrow) SpriteRendererImpl();
  if (created == nullptr) return E_OUTOFMEMORY;
  const HRESULT initialised = created->InitDevice(device);
  // Destroy also deletes the object, so a failed creation leaves nothing behind and *renderer is
  // not written.
  if (FAILED(initialised)) {
    created->Destroy();
    return initialised;
  }
  *renderer = created;
  return S_OK;
}

}  // namespace sprite
