// SpriteRenderer: draws one textured rectangle per call through a device, as four
// pre-transformed vertices in a triangle fan, saving and restoring the device states it changes.
#pragma once

#include "api/d3d8.h"
#include "sprite/transform_math.h"

namespace sprite {

extern const IID IID_SpriteRenderer;

// The vertex handed to the device: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct SpriteVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(SpriteVertex) == 28);
inline constexpr DWORD kSpriteVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class SpriteRenderer : public IUnknown {
 public:
  // *device receives one reference.
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT Begin() = 0;
  // Every pointer may be null (absent) except texture; all stay the caller's.
  virtual HRESULT Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const Vec2* scaling,
                       const Vec2* rotationCenter, float rotation, const Vec2* translation, D3DCOLOR color) = 0;
  virtual HRESULT DrawTransform(IDirect3DTexture8* texture, const RECT* sourceRect, const Mat4* transform,
                                D3DCOLOR color) = 0;
  virtual HRESULT End() = 0;

 protected:
  ~SpriteRenderer() = default;
};

// On success *renderer holds one reference for the caller; the renderer keeps one on the device.
HRESULT CreateSpriteRenderer(IDirect3DDevice8* device, SpriteRenderer** renderer);

}  // namespace sprite
