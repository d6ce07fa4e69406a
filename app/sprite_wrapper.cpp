/*
 * Sprite loading and drawing over one shared renderer. InitEngine records the device and creates
 * the renderer. After that, Load fetches a texture, resets the drawing parameters and builds a
 * one-frame table, and Draw hands a frame with its scale, centre and rotation to the renderer.
 * Failures that have a known text are thrown as Exception from a result table, and any other
 * result is returned to the caller. ReleaseEngine drops the renderer but keeps the device, so a
 * later InitEngine still raises.
 */
#include "app/sprite_wrapper.h"

#include "texload/texture_from_file.h"

namespace app {

IDirect3DDevice8* CD3DSprite::s_pDevice = nullptr;
sprite::SpriteRenderer* CD3DSprite::s_pRenderer = nullptr;

namespace {

struct ResultMessage {
  HRESULT result;
  const char* message;
};

constexpr ResultMessage kCreateMessages[] = {
    {D3DERR_INVALIDCALL,
     "<CD3DSprite::spriteCreate Error>\n The method call is invalid.\n For example, a method's parameter may have "
     "an invalid value."},
    {E_OUTOFMEMORY,
     "<CD3DSprite::spriteCreate Error>\n Direct3D could not allocate sufficient memory to complete the call."},
};

// Checked in this order; the last text has no closing full stop.
constexpr ResultMessage kLoadMessages[] = {
    {D3DERR_NOTAVAILABLE, "<CD3DSprite::LoadFromImage Error>\nThis device does not support the queried technique."},
    {D3DERR_OUTOFVIDEOMEMORY,
     "<CD3DSprite::LoadFromImage Error>\nDirect3D does not have enough display memory to perform the operation."},
    {D3DERR_INVALIDCALL,
     "<CD3DSprite::LoadFromImage Error>\nThe method call is invalid.\n For example, a method's parameter may have "
     "an invalid value."},
    {imageio::LOADERR_INVALIDDATA, "<CD3DSprite::LoadFromImage Error>\nThe data is invalid."},
    {E_OUTOFMEMORY,
     "<CD3DSprite::LoadFromImage Error>\nDirect3D could not allocate sufficient memory to complete the call"},
};

// Scans the table in order and throws on the first entry whose result matches; success and any
// unlisted failure come back unchanged.
template <std::size_t N>
HRESULT RaiseIfListed(HRESULT result, const ResultMessage (&table)[N]) {
  for (const ResultMessage& entry : table) {
    if (entry.result == result) throw Exception(entry.message);
  }
  return result;
}

constexpr const char* kInitTwice =
    "<CD3DSprite::InitEngine Error>\nCD3DSprite::InitEngine() previous called, It must be called only once.";
constexpr const char* kNoEngine =
    "<CD3DSprite::textureCreate Error>\n void CD3DSprite::InitEngine(LPDIRECT3DDEVICE8 pDevice) must be called "
    "before initializing objects.";

}  // namespace

HRESULT CD3DSprite::InitEngine(LPDIRECT3DDEVICE8 pDevice) {
  if (s_pDevice != nullptr || s_pRenderer != nullptr) throw Exception(kInitTwice);
  s_pDevice = pDevice;
  // The device is recorded before creation, so a failed creation still leaves the engine counted
  // as started.
  return RaiseIfListed(sprite::CreateSpriteRenderer(pDevice, &s_pRenderer), kCreateMessages);
}

void CD3DSprite::ReleaseEngine() {
  if (s_pRenderer != nullptr) {
    s_pRenderer->Release();
    s_pRenderer = nullptr;
  }
}

HRESULT CD3DSprite::LoadFromImage(const char* fileName, D3DCOLOR colorKey) {
  // Both the device and the renderer are needed, so a sprite loaded before InitEngine or after
  // ReleaseEngine raises.
  if (s_pDevice == nullptr || s_pRenderer == nullptr) throw Exception(kNoEngine);
  // The old texture is released before loading, so after a failed load the previous image is gone.
  ReleaseTexture();
  const HRESULT result = texload::LoadTextureFromFile(s_pDevice, fileName, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0,
                                                      D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, pixel::FilterSelNone,
                                                      pixel::FilterDefault, colorKey, &imageInfo, nullptr, &pTexture);
  return RaiseIfListed(result, kLoadMessages);
}

void CD3DSprite::ResetParams() {
  // The centre comes from imageInfo, so this must follow a load; a 64x32 image gives (32, 16).
  rotationCenter =
      sprite::Vec2{static_cast<float>(imageInfo.width) * 0.5f, static_cast<float>(imageInfo.height) * 0.5f};
  color = 0xFFFFFFFFu;
  centered = false;
  rotation = 0.0f;
  scale = sprite::Vec2{1.0f, 1.0f};
}

void CD3DSprite::Load(const char* fileName, D3DCOLOR colorKey) {
  LoadFromImage(fileName, colorKey);
  ResetParams();
  // A new table replaces (and frees) the previous one.
  pFrames = std::make_unique<RECT[]>(1);
  pFrames[0] = RECT{0, 0, static_cast<LONG>(imageInfo.width), static_cast<LONG>(imageInfo.height)};
  frameCount = 1;
}

HRESULT CD3DSprite::Draw(float x, float y, std::int32_t frameIndex) {
  if (pFrames == nullptr || frameIndex < 0 || frameIndex >= frameCount || s_pRenderer == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  // The centre is scaled with the sprite: at scale 2 a centre of (32, 16) becomes (64, 32).
  const sprite::Vec2 scaledCenter{rotationCenter.x * scale.x, rotationCenter.y * scale.y};
  sprite::Vec2 translation{x, y};
  // Centring subtracts half the scaled image: a 64x32 image at scale 0.5 drawn at (400, 300) gets
  // translation (384, 292).
  if (centered) {
    translation.x = x - static_cast<float>(imageInfo.width) * scale.x * 0.5f;
    translation.y = y - static_cast<float>(imageInfo.height) * scale.y * 0.5f;
  }
  return s_pRenderer->Draw(pTexture, &pFrames[frameIndex], &scale, &scaledCenter, rotation, &translation, color);
}

void CD3DSprite::Unload() {
  ReleaseTexture();
  pFrames.reset();
}

void CD3DSprite::ReleaseTexture() {
  if (pTexture != nullptr) {
    pTexture->Release();
    pTexture = nullptr;
  }
}

}  // namespace app
