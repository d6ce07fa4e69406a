#include "platform/softdevice/raster_span.h"

#include <algorithm>
#include <cstring>

namespace raster {
namespace {

std::uint8_t* PixelAddress(const TargetView& target, TargetKind kind, int px, int py) {
  return target.bits + static_cast<std::ptrdiff_t>(py) * target.pitch +
         static_cast<std::ptrdiff_t>(px) * TargetBytes(kind);
}

// ---- the specialised kernel: 32-bit target, bilinear clamp, texture x constant diffuse ----
bool IsTextureTimesDiffuse(StageOp op, const StageArg& arg1, const StageArg& arg2) {
  auto plain = [](const StageArg& a, ArgSource s) { return a.source == s && !a.complement && !a.replicateAlpha; };
  return op == StageOp::Modulate && ((plain(arg1, ArgSource::Texture) && plain(arg2, ArgSource::Diffuse)) ||
                                     (plain(arg1, ArgSource::Diffuse) && plain(arg2, ArgSource::Texture)));
}

bool IsSourceOver(const BlendState& b) {
  return b.src.source == FactorSource::SrcAlpha && !b.src.invert && b.dest.source == FactorSource::SrcAlpha &&
         b.dest.invert;
}

bool KernelApplies(const TriangleSetup& tri, const PixelPipeline& p) {
  const CombinerState& c = p.combiner;
  return tri.affine && tri.constantColor && p.hasTexture && p.sampler.filter == Filter::Linear &&
         p.sampler.addressU == Addressing::Clamp && p.sampler.addressV == Addressing::Clamp &&
         (p.target == TargetKind::A8R8G8B8 || p.target == TargetKind::X8R8G8B8) &&
         IsTextureTimesDiffuse(c.colorOp, c.colorArg1, c.colorArg2) &&
         IsTextureTimesDiffuse(c.alphaOp, c.alphaArg1, c.alphaArg2) && (!p.blend.enabled || IsSourceOver(p.blend));
}

// Two 16-bit lanes (0x00XX00YY) widened to two 32-bit lanes.
std::uint64_t Widen(std::uint32_t lanes) {
  return (static_cast<std::uint64_t>(lanes >> 16) << 32) | (lanes & 0xFFFFu);
}

// BilinearBlend with two channels per multiply; same arithmetic lane by lane.
Argb BilinearBlendPaired(Argb t00, Argb t10, Argb t01, Argb t11, std::uint32_t fx, std::uint32_t fy) {
  const std::uint32_t wx0 = 256u - fx, wy0 = 256u - fy;
  auto pair = [&](int shift) {
    const std::uint32_t m = 0x00FF00FFu;
    const std::uint32_t top = ((t00 >> shift) & m) * wx0 + ((t10 >> shift) & m) * fx;
    const std::uint32_t bottom = ((t01 >> shift) & m) * wx0 + ((t11 >> shift) & m) * fx;
    const std::uint64_t v = (Widen(top) * wy0 + Widen(bottom) * fy + 0x0000800000008000ull) >> 16;
    return static_cast<std::uint32_t>(v & 0xFFu) | (static_cast<std::uint32_t>((v >> 32) & 0xFFu) << 16);
  };
  return pair(0) | (pair(8) << 8);
}

// Div255Round on two 16-bit lanes holding sums up to 255 * 255.
std::uint32_t Div255RoundPaired(std::uint32_t sums) {
  const std::uint32_t n = sums + 0x007F007Fu;
  return ((n + 0x00010001u + ((n >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

Argb SourceOverPaired(Argb src, Argb dest) {
  const std::uint32_t alpha = src >> 24, inverse = 255u - alpha, m = 0x00FF00FFu;
  const std::uint32_t rb = Div255RoundPaired((src & m) * alpha + (dest & m) * inverse);
  const std::uint32_t ag = Div255RoundPaired(((src >> 8) & m) * alpha + ((dest >> 8) & m) * inverse);
  return rb | (ag << 8);
}

Argb ModulateBy(Argb texel, Argb diffuse) {
  return PackArgb(Div255Round(Channel(texel, 24) * Channel(diffuse, 24)),
                  Div255Round(Channel(texel, 16) * Channel(diffuse, 16)),
                  Div255Round(Channel(texel, 8) * Channel(diffuse, 8)),
                  Div255Round(Channel(texel, 0) * Channel(diffuse, 0)));
}

// Texel coordinates step modulo 2^64, exactly as FixedPlane::At evaluates them.
template <bool kBlend, bool kWhiteDiffuse, bool kOpaqueTarget>
void KernelSpan(const PixelPipeline& p, Argb diffuse, std::uint64_t s, std::uint64_t t, std::uint64_t ds,
                std::uint64_t dt, int count, std::uint8_t* dest) {
  const Argb* texels = p.texture.texels;
  const std::int64_t width = p.texture.width, lastX = width - 1, lastY = p.texture.height - 1;
  for (int i = 0; i < count; ++i, s += ds, t += dt, dest += 4) {
    const auto fixedS = static_cast<std::int64_t>(s), fixedT = static_cast<std::int64_t>(t);
    const std::int64_t x = TexelIndex(fixedS), y = TexelIndex(fixedT);
    const std::int64_t x0 = std::clamp<std::int64_t>(x, 0, lastX), x1 = std::clamp<std::int64_t>(x + 1, 0, lastX);
    const Argb* row0 = texels + std::clamp<std::int64_t>(y, 0, lastY) * width;
    const Argb* row1 = texels + std::clamp<std::int64_t>(y + 1, 0, lastY) * width;
    Argb color =
        BilinearBlendPaired(row0[x0], row0[x1], row1[x0], row1[x1], LinearWeight(fixedS), LinearWeight(fixedT));
    if (!kWhiteDiffuse) color = ModulateBy(color, diffuse);
    if (!PassesAlphaTest(p.alphaTest, color >> 24)) continue;
    if (kBlend) {
      Argb below;
      std::memcpy(&below, dest, 4);
      color = SourceOverPaired(color, below);
    }
    if (kOpaqueTarget) color |= 0xFF000000u;
    std::memcpy(dest, &color, 4);
  }
}

using KernelFn = void (*)(const PixelPipeline&, Argb, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                          int, std::uint8_t*);

// Indexed by [blend][white diffuse][opaque target].
constexpr KernelFn kKernels[2][2][2] = {
    {{KernelSpan<false, false, false>, KernelSpan<false, false, true>},
     {KernelSpan<false, true, false>, KernelSpan<false, true, true>}},
    {{KernelSpan<true, false, false>, KernelSpan<true, false, true>},
     {KernelSpan<true, true, false>, KernelSpan<true, true, true>}},
};

}  // namespace

void FillTriangleReference(const TriangleSetup& tri, const PixelPipeline& pipeline, const TargetView& target) {
  for (int py = tri.minY; py <= tri.maxY; ++py) {
    for (int px = tri.minX; px <= tri.maxX; ++px) {
      if (!Covers(tri, px, py)) continue;
      const PixelValues v = EvaluatePixel(tri, px, py);
      ShadePixel(pipeline, v.s, v.t, v.diffuse, PixelAddress(target, pipeline.target, px, py));
    }
  }
}

void FillTriangleFast(const TriangleSetup& tri, const PixelPipeline& pipeline, const TargetView& target) {
  const KernelFn kernel = KernelApplies(tri, pipeline)
                              ? kKernels[pipeline.blend.enabled][tri.color == 0xFFFFFFFFu]
                                        [pipeline.target == TargetKind::X8R8G8B8]
                              : nullptr;
  const int bytes = TargetBytes(pipeline.target);
  for (int py = tri.minY; py <= tri.maxY; ++py) {
    int first, last;
    if (!RowSpan(tri, py, &first, &last)) continue;
    std::uint8_t* dest = PixelAddress(target, pipeline.target, first, py);
    if (kernel != nullptr) {
      const std::int64_t dx = first - tri.minX, dy = py - tri.minY;
      kernel(pipeline, tri.color, static_cast<std::uint64_t>(tri.s.At(dx, dy)),
             static_cast<std::uint64_t>(tri.t.At(dx, dy)), tri.s.dx, tri.t.dx, last - first + 1, dest);
      continue;
    }
    for (int px = first; px <= last; ++px, dest += bytes) {
      const PixelValues v = EvaluatePixel(tri, px, py);
      ShadePixel(pipeline, v.s, v.t, v.diffuse, dest);
    }
  }
}

}  // namespace raster
