// Small memory surfaces, textures, states and vertices for driving SoftRasterizer directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/softdevice/rasterizer.h"

namespace rastertest {

struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(Vertex) == 28);

// A back buffer in memory with a little slack after each row to catch stray writes.
struct Canvas {
  Canvas(std::uint32_t width, std::uint32_t height, D3DFORMAT format, std::uint32_t fill) {
    const std::uint32_t bytesPerPixel = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 4 : 2;
    surface.width = width;
    surface.height = height;
    surface.format = format;
    surface.pitch = static_cast<std::int32_t>(width * bytesPerPixel + 8);
    bytes.assign(static_cast<std::size_t>(surface.pitch) * height, 0xEE);
    surface.bits = bytes.data();
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) Set(x, y, fill);
    }
  }
  std::uint32_t BytesPerPixel() const {
    return surface.format == D3DFMT_A8R8G8B8 || surface.format == D3DFMT_X8R8G8B8 ? 4 : 2;
  }
  std::uint8_t* At(std::uint32_t x, std::uint32_t y) { return bytes.data() + y * surface.pitch + x * BytesPerPixel(); }
  // The raw pixel value (32 or 16 bits).
  std::uint32_t Get(std::uint32_t x, std::uint32_t y) {
    std::uint32_t v = 0;
    std::memcpy(&v, At(x, y), BytesPerPixel());
    return v;
  }
  void Set(std::uint32_t x, std::uint32_t y, std::uint32_t v) { std::memcpy(At(x, y), &v, BytesPerPixel()); }

  std::vector<std::uint8_t> bytes;
  RasterSurface surface;
};

// A single-level texture in memory, A8R8G8B8 unless raw bytes of another format are given.
struct Texture {
  Texture(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb)
      : Texture(width, height, D3DFMT_A8R8G8B8, width * 4,
                std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(argb.data()),
                                          reinterpret_cast<const std::uint8_t*>(argb.data() + argb.size()))) {}
  Texture(std::uint32_t width, std::uint32_t height, D3DFORMAT format, std::uint32_t pitch,
          std::vector<std::uint8_t> raw)
      : bytes(std::move(raw)) {
    level.bits = bytes.data();
    level.pitch = static_cast<std::int32_t>(pitch);
    level.width = width;
    level.height = height;
    level.format = format;
    texture.identity = this;
    texture.generation = 1;
    texture.levels = &level;
    texture.levelCount = 1;
  }
  Texture(const Texture&) = delete;

  std::vector<std::uint8_t> bytes;
  RasterSurface level;
  RasterTexture texture;
};

// The sprite's drawing states with point filtering and no blending.
struct States {
  States() {
    render[D3DRS_CULLMODE] = D3DCULL_NONE;
    render[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    render[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    render[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    render[60] = 0xFFFFFFFF;  // texture factor
    stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stage[0][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
    stage[0][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
    stage[0][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage[0][D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
    stage[0][D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    stage[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
    stage[0][D3DTSS_ADDRESSU] = D3DTADDRESS_CLAMP;
    stage[0][D3DTSS_ADDRESSV] = D3DTADDRESS_CLAMP;
  }
  void Filter(DWORD f) {
    stage[0][D3DTSS_MAGFILTER] = f;
    stage[0][D3DTSS_MINFILTER] = f;
  }
  void SourceOver() {
    render[D3DRS_ALPHABLENDENABLE] = 1;
    render[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    render[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
  }
  RasterStates View() const { return RasterStates{render, stage, vertexShader}; }

  DWORD render[D3D_RENDERSTATE_COUNT] = {};
  DWORD stage[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURESTAGESTATE_COUNT] = {};
  DWORD vertexShader = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};

struct Quad {
  Vertex corners[4];
};

// The corners of the screen rectangle [x0, x1) x [y0, y1) in the sprite renderer's fan order.
inline Quad ScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR color, float u0 = 0, float v0 = 0, float u1 = 1,
                       float v1 = 1) {
  return Quad{{{x0, y0, 0, 1, color, u0, v0},
               {x0, y1, 0, 1, color, u0, v1},
               {x1, y1, 0, 1, color, u1, v1},
               {x1, y0, 0, 1, color, u1, v0}}};
}

// The quad that covers exactly the pixels [x, x + w) x [y, y + h): corners half a pixel up-left.
inline Quad PixelQuad(int x, int y, int w, int h, D3DCOLOR color) {
  return ScreenQuad(static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, static_cast<float>(x + w) - 0.5f,
                    static_cast<float>(y + h) - 0.5f, color);
}

inline HRESULT DrawFan(SoftRasterizer& r, Canvas& canvas, const States& states, const Texture* texture,
                       const Quad& quad) {
  return r.DrawPrimitiveUP(canvas.surface, states.View(), texture ? &texture->texture : nullptr, D3DPT_TRIANGLEFAN, 2,
                           quad.corners, sizeof(Vertex));
}

}  // namespace rastertest
