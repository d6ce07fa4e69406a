// CD3DSprite: an application-level sprite, a texture loaded from an image file, a table of
// frame rectangles within it and the parameters a frame is drawn with. All sprites share one
// SpriteRenderer and one device, recorded once by InitEngine. Failures are raised as Exception.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "api/d3d8.h"
#include "imageio/loaded_image.h"
#include "sprite/sprite_renderer.h"
#include "sprite/transform_math.h"

namespace app {

// The application layer's error object: one message text, copied and raised by value.
struct Exception {
  explicit Exception(std::string text) : message(std::move(text)) {}
  std::string message;
};

class CD3DSprite {
 public:
  CD3DSprite() = default;
  ~CD3DSprite() { Unload(); }
  CD3DSprite(const CD3DSprite&) = delete;
  CD3DSprite& operator=(const CD3DSprite&) = delete;

  // Records the device (no reference taken) and creates the shared renderer. Once per program:
  // a second call raises. Unmapped creation failures are returned.
  static HRESULT InitEngine(LPDIRECT3DDEVICE8 pDevice);
  // Releases the shared renderer; the device stays recorded.
  static void ReleaseEngine();

  // Replaces the texture with one loaded from fileName (ANSI, relative to the current
  // directory); colorKey 0 means none. Raises for the failures it has a message for and
  // returns every other result.
  HRESULT LoadFromImage(const char* fileName, D3DCOLOR colorKey);
  // Drawing parameters from the image size: centre of rotation in the middle, no rotation,
  // scale 1, white, positioned by the top-left corner.
  void ResetParams();
  // LoadFromImage (its result ignored), ResetParams and one frame covering the whole image.
  void Load(const char* fileName, D3DCOLOR colorKey);
  // Draws frame frameIndex at (x, y) in back-buffer pixels. An index outside the frame table
  // is refused with D3DERR_INVALIDCALL.
  HRESULT Draw(float x, float y, std::int32_t frameIndex);
  // Releases the texture and frees the frame table; frameCount keeps its value.
  void Unload();

  IDirect3DTexture8* pTexture = nullptr;  // one reference, or null
  imageio::ImageInfo imageInfo{};
  std::unique_ptr<RECT[]> pFrames;  // frameCount rectangles in level-0 texels, or null
  std::int32_t frameCount = 0;
  bool centered = false;                    // (x, y) of Draw is the image centre rather than the top-left corner
  float rotation = 0.0f;                    // radians, counter-clockwise on screen
  sprite::Vec2 rotationCenter{0.0f, 0.0f};  // unscaled pixels from the frame's top-left corner
  sprite::Vec2 scale{1.0f, 1.0f};
  D3DCOLOR color = 0xFFFFFFFFu;  // modulates every texel

  static IDirect3DDevice8* s_pDevice;          // recorded by InitEngine; holds no reference
  static sprite::SpriteRenderer* s_pRenderer;  // one reference, or null

 private:
  void ReleaseTexture();
};

}  // namespace app
