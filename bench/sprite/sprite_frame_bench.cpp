// One frame of the demo's worst case: an 800x600 X8R8G8B8 back buffer cleared, then a 512x512
// A8R8G8B8 texture scaled 2.5x and turned 30 degrees about the screen centre, bilinear-filtered
// and blended over it so that it covers every pixel. The same frame is drawn by pixman
// (bilinear filter, affine transform, OVER) in the same run as the peer.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/softdevice/rasterizer.h"
#include "sprite/sprite_renderer.h"
#include "sprite/transform_math.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kTextureSize = 512;
constexpr float kScale = 2.5f;
constexpr float kAngle = 3.14159265358979f / 6;
constexpr std::uint32_t kClearColor = 0xFFCEEDCD;

// A texture with colour and alpha that vary across it, so no shortcut applies.
std::vector<std::uint32_t> MakeTexels() {
  std::vector<std::uint32_t> texels(kTextureSize * kTextureSize);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      const std::uint32_t a = 128 + ((x ^ y) & 127), r = x & 255, g = y & 255, b = (x + y) & 255;
      texels[y * kTextureSize + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return texels;
}

// The sprite's corner placement: scale, turn about the scaled centre, move the centre to the screen's.
sprite::Mat4 SpriteTransform() {
  const float half = kTextureSize * kScale * 0.5f;
  const sprite::Vec3 scaling{kScale, kScale, 1}, centre{half, half, 0};
  const sprite::Vec3 translation{kWidth * 0.5f - half, kHeight * 0.5f - half, 0};
  const sprite::Quat turn{0, 0, std::sin(-0.5f * kAngle), std::cos(-0.5f * kAngle)};
  sprite::Mat4 m;
  sprite::ComposeTransform(&m, nullptr, nullptr, &scaling, &centre, &turn, &translation);
  return m;
}

void SoftwareFrame(benchmark::State& state) {
  std::vector<std::uint32_t> texels = MakeTexels();
  RasterSurface level{reinterpret_cast<std::uint8_t*>(texels.data()), kTextureSize * 4, kTextureSize, kTextureSize,
                      D3DFMT_A8R8G8B8};
  const RasterTexture texture{texels.data(), 1, &level, 1, nullptr};
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  const RasterSurface target{reinterpret_cast<std::uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight,
                             D3DFMT_X8R8G8B8};

  DWORD render[D3D_RENDERSTATE_COUNT] = {};
  DWORD stage[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURESTAGESTATE_COUNT] = {};
  render[D3DRS_CULLMODE] = D3DCULL_NONE;
  render[D3DRS_ALPHABLENDENABLE] = 1;
  render[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
  render[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
  stage[0][D3DTSS_COLOROP] = stage[0][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
  stage[0][D3DTSS_COLORARG1] = stage[0][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  stage[0][D3DTSS_COLORARG2] = stage[0][D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
  stage[0][D3DTSS_MAGFILTER] = stage[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
  stage[0][D3DTSS_ADDRESSU] = stage[0][D3DTSS_ADDRESSV] = D3DTADDRESS_CLAMP;
  const RasterStates states{render, stage, sprite::kSpriteVertexFormat};

  const sprite::Mat4 m = SpriteTransform();
  sprite::SpriteVertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                  {0, kTextureSize, 0, 1, 0xFFFFFFFF, 0, 1},
                                  {kTextureSize, kTextureSize, 0, 1, 0xFFFFFFFF, 1, 1},
                                  {kTextureSize, 0, 0, 1, 0xFFFFFFFF, 1, 0}};
  for (sprite::SpriteVertex& v : quad) {
    sprite::Vec4 p{v.x, v.y, v.z, v.rhw};
    sprite::TransformVec4(&p, &p, &m);
    v.x = p.x - 0.5f;
    v.y = p.y - 0.5f;
  }

  SoftRasterizer rasterizer;
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), kClearColor);
    if (rasterizer.DrawPrimitiveUP(target, states, &texture, D3DPT_TRIANGLEFAN, 2, quad,
                                   sizeof(sprite::SpriteVertex)) != S_OK) {
      state.SkipWithError("draw refused");
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["MPix/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(SoftwareFrame)->Unit(benchmark::kMillisecond);

void PixmanFrame(benchmark::State& state) {
  std::vector<std::uint32_t> texels = MakeTexels();
  for (std::uint32_t& t : texels) {  // pixman composites premultiplied colour
    const std::uint32_t a = t >> 24;
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    t = (a << 24) | (scale((t >> 16) & 255) << 16) | (scale((t >> 8) & 255) << 8) | scale(t & 255);
  }
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kTextureSize, kTextureSize, texels.data(), kTextureSize * 4);
  pixman_image_t* dest = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);

  // pixman maps destination to source: the inverse of the sprite's placement.
  const double c = std::cos(kAngle), s = std::sin(kAngle), inv = 1.0 / kScale;
  const double cx = kWidth * 0.5, cy = kHeight * 0.5, half = kTextureSize * 0.5;
  pixman_f_transform forward;
  // source = R^-1 (dest - centre) / scale + half, with the screen turn counter-clockwise (y down).
  forward.m[0][0] = c * inv;
  forward.m[0][1] = -s * inv;
  forward.m[0][2] = half - (c * cx - s * cy) * inv;
  forward.m[1][0] = s * inv;
  forward.m[1][1] = c * inv;
  forward.m[1][2] = half - (s * cx + c * cy) * inv;
  forward.m[2][0] = 0;
  forward.m[2][1] = 0;
  forward.m[2][2] = 1;
  pixman_transform transform;
  pixman_transform_from_pixman_f_transform(&transform, &forward);
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);

  const pixman_color_t clear{0xCECE, 0xEDED, 0xCDCD, 0xFFFF};
  const pixman_rectangle16_t whole{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, dest, &clear, 1, &whole);
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["MPix/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
  pixman_image_unref(source);
  pixman_image_unref(dest);
}
BENCHMARK(PixmanFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
