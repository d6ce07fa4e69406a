// The rasterizer's entry: argument checks, vertex fetch, guard-band clipping, and the fill of each
// triangle. Pixel sampling follows the legacy platform: pixel (x, y) is sampled at the integer
// point (x, y), so a quad from (x - 0.5, y - 0.5) to (x + w - 0.5, y + h - 0.5) covers exactly w x h pixels.
#include "platform/softdevice/rasterizer.h"

#include <cmath>
#include <cstring>

#include "platform/softdevice/raster_setup.h"
#include "platform/softdevice/raster_span.h"
#include "platform/softdevice/raster_states.h"
#include "platform/softdevice/raster_texture_cache.h"

namespace {

using namespace raster;

// Only pre-transformed vertices with one diffuse color and one 2D texture coordinate are drawn,
// the layout InputVertex spells out.
constexpr DWORD kAcceptedVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Texel coordinates are held to this range before conversion to fixed point.
constexpr double kMaxTexelCoordinate = 16777216.0;  // 2^24

// The vertex layout of kAcceptedVertexFormat.
struct InputVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
// Seven 4-byte fields; the stride check in DrawPrimitiveUP and the copy in ReadVertex both rely on
// this size.
static_assert(sizeof(InputVertex) == 28);

struct TargetFormatRow {
  D3DFORMAT format;
  TargetKind kind;
};
// Any back buffer format missing from this table makes DrawPrimitiveUP refuse the call.
constexpr TargetFormatRow kTargetFormats[] = {
    {D3DFMT_A8R8G8B8, TargetKind::A8R8G8B8},
    {D3DFMT_X8R8G8B8, TargetKind::X8R8G8B8},
    {D3DFMT_R5G6B5, TargetKind::R5G6B5},
    {D3DFMT_X1R5G5B5, TargetKind::X1R5G5B5},
};

bool FindTargetKind(D3DFORMAT format, TargetKind* kind) {
  for (const TargetFormatRow& row : kTargetFormats) {
    if (row.format == format) {
      *kind = row.kind;
      return true;
    }
  }
  return false;
}

// Moves a 0..1 coordinate into texel space with texel centres on integers: u = 0.5 on a 4-wide
// texture gives 2 - 0.5 = 1.5, halfway between texels 1 and 2. NaN becomes 0, and anything else is
// clamped to plus or minus 2^24.
double TexelCoordinate(float unit, std::int64_t size) {
  const double t = static_cast<double>(unit) * static_cast<double>(size) - 0.5;
  if (!(t == t)) return 0.0;
  return std::fmax(-kMaxTexelCoordinate, std::fmin(kMaxTexelCoordinate, t));
}

// False for a vertex no triangle can be drawn from: a position or rhw that is not finite, or rhw <= 0.
bool ReadVertex(const std::uint8_t* at, const DecodedTexture& texture, SetupVertex* out) {
  InputVertex in;
  // Copied out rather than cast, since the stride lets vertices start at any byte offset.
  std::memcpy(&in, at, sizeof in);
  if (!std::isfinite(in.x) || !std::isfinite(in.y) || !std::isfinite(in.rhw) || !(in.rhw > 0.0f)) return false;
  *out = SetupVertex{in.x,
                     in.y,
                     in.rhw,
                     TexelCoordinate(in.u, texture.width),
                     TexelCoordinate(in.v, texture.height),
                     {static_cast<double>(in.color >> 24), static_cast<double>((in.color >> 16) & 0xFF),
                      static_cast<double>((in.color >> 8) & 0xFF), static_cast<double>(in.color & 0xFF)}};
  return true;
}

bool InsideGuardBand(const SetupVertex& v) { return std::fabs(v.x) <= kGuardBand && std::fabs(v.y) <= kGuardBand; }

}  // namespace

struct SoftRasterizer::Impl {
  TextureCache textures;
  bool referencePath = false;

  // A triangle that SetupTriangle turns down draws nothing. The filter is picked per triangle from
  // the setup's minification flag, so states is written here and the choice stays in it until the
  // next triangle overwrites it.
  void FillTriangle(const SetupVertex& a, const SetupVertex& b, const SetupVertex& c, const TargetView& target,
                    const RasterSurface& surface, TranslatedStates& states) {
    TriangleSetup tri;
    if (!SetupTriangle(a, b, c, static_cast<int>(surface.width), static_cast<int>(surface.height), states.cullMode,
                       &tri)) {
      return;
    }
    states.pipeline.sampler.filter = tri.minifies ? states.minFilter : states.magFilter;
    if (referencePath) {
      FillTriangleReference(tri, states.pipeline, target);
    } else {
      FillTriangleFast(tri, states.pipeline, target);
    }
  }

  void DrawTriangle(const SetupVertex (&triangle)[3], const TargetView& target, const RasterSurface& surface,
                    TranslatedStates& states) {
    if (InsideGuardBand(triangle[0]) && InsideGuardBand(triangle[1]) && InsideGuardBand(triangle[2])) {
      FillTriangle(triangle[0], triangle[1], triangle[2], target, surface, states);
      return;
    }
    ClippedPolygon polygon;
    ClipToGuardBand(triangle, &polygon);
    // The clipped polygon is drawn as a fan from its first corner: five corners give triangles
    // (0,1,2), (0,2,3) and (0,3,4), and fewer than three give none.
    for (int i = 2; i < polygon.count; ++i) {
      FillTriangle(polygon.corners[0], polygon.corners[i - 1], polygon.corners[i], target, surface, states);
    }
  }
};

SoftRasterizer::SoftRasterizer() : impl_(std::make_unique<Impl>()) {}
SoftRasterizer::~SoftRasterizer() = default;

HRESULT SoftRasterizer::DrawPrimitiveUP(const RasterSurface& target, const RasterStates& states,
                                        const RasterTexture* texture, D3DPRIMITIVETYPE type, UINT primitiveCount,
                                        const void* vertices, UINT stride) {
  if (states.render == nullptr || states.stage == nullptr || states.vertexShader != kAcceptedVertexFormat) {
    return D3DERR_INVALIDCALL;
  }
  // Strides above 28 are allowed, and the extra bytes of each vertex are ignored.
  if ((type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLEFAN) || primitiveCount == 0 ||
      primitiveCount > kMaxPrimitiveCount || vertices == nullptr || stride < sizeof(InputVertex)) {
    return D3DERR_INVALIDCALL;
  }
  TargetKind kind;
  // The pitch must cover at least one full row at the target's pixel size; a negative pitch fails
  // this for any nonzero width.
  if (target.bits == nullptr || !FindTargetKind(target.format, &kind) || target.width > kMaxTargetSize ||
      target.height > kMaxTargetSize || target.pitch < static_cast<std::int64_t>(target.width) * TargetBytes(kind)) {
    return D3DERR_INVALIDCALL;
  }

  TranslatedStates translated = TranslateStates(states);
  // Without a texture, a 1 x 1 size keeps TexelCoordinate well defined, and hasTexture is not set
  // here.
  DecodedTexture decoded{nullptr, 1, 1};
  if (texture != nullptr) {
    const HRESULT found = impl_->textures.Lookup(*texture, &decoded);
    // A texture that cannot be decoded fails the whole draw before any triangle is filled.
    if (FAILED(found)) return found;
    translated.pipeline.texture = decoded;
    translated.pipeline.hasTexture = true;
  }

  translated.pipeline.target = kind;
  const TargetView view{target.bits, target.pitch};
  const auto* bytes = static_cast<const std::uint8_t*>(vertices);
  // Index and stride are multiplied in 64 bits, because kMaxPrimitiveCount triangles of three
  // vertices times a large stride exceed 32 bits.
  auto vertexAt = [&](std::uint64_t index) { return bytes + index * stride; };
  for (std::uint64_t i = 0; i < primitiveCount; ++i) {
    // A list takes vertices 3i, 3i+1 and 3i+2; a fan takes 0, i+1 and i+2, so fan primitive 2 uses
    // vertices 0, 3 and 4.
    const std::uint64_t first = type == D3DPT_TRIANGLEFAN ? 0 : 3 * i;
    const std::uint64_t second = type == D3DPT_TRIANGLEFAN ? i + 1 : 3 * i + 1;
    SetupVertex triangle[3];
    if (!ReadVertex(vertexAt(first), decoded, &triangle[0]) || !ReadVertex(vertexAt(second), decoded, &triangle[1]) ||
        !ReadVertex(vertexAt(second + 1), decoded, &triangle[2])) {
      // A triangle with an unusable vertex is skipped silently, and the call still returns S_OK.
      continue;
    }
    impl_->DrawTriangle(triangle, view, target, translated);
  }
  return S_OK;
}

void SoftRasterizer::ForgetTexture(const void* identity) { impl_->textures.Forget(identity); }

void SoftRasterizer::UseReferencePath(bool on) { impl_->referencePath = on; }
