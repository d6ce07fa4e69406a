// Per-pixel arithmetic of the rasterizer on 8-bit channels packed as 0xAARRGGBB: texel
// addressing and filtering, the stage-0 combiner, alpha test, blending and back-buffer packing.
// Both the reference loop and the fast spans call these, so their results agree bit for bit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "api/d3d8.h"

namespace raster {

using Argb = std::uint32_t;

// For example, 1.5 texels is 0x1'8000'0000: TexelIndex takes the bits above 32, and LinearWeight
// takes the top fraction bits.
inline constexpr int kTexelFractionBits = 32;  // texel coordinates are 32.32 fixed point
inline constexpr int kColorFractionBits = 16;  // interpolated colour channels are 16.16

// Shift 24 gives alpha, 16 red, 8 green and 0 blue.
inline std::uint32_t Channel(Argb c, int shift) { return (c >> shift) & 0xFFu; }
// Each argument must be 0..255; a larger value spills into the next channel up.
inline Argb PackArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
// round(x / 255) for the non-negative sums the rasterizer forms; 255 is odd, so there are no ties.
inline std::uint32_t Div255Round(std::uint32_t x) { return (x + 127u) / 255u; }

// ---- texture ------------------------------------------------------------------------------
struct DecodedTexture {
  // Indexed as y * width + x, as SampleTexture reads it.
  const Argb* texels = nullptr;  // width * height, row after row
  std::int64_t width = 0;
  std::int64_t height = 0;
};

enum class Addressing : std::uint8_t { Wrap, Mirror, Clamp };
enum class Filter : std::uint8_t { Point, Linear };

// size must be positive, since every mode divides or clamps by it. Wrap with size 4 turns -1 into
// 3. Mirror repeats every 2*size: with size 4, indices 4 and 5 map to 3 and 2.
inline std::int64_t AddressTexel(std::int64_t i, std::int64_t size, Addressing mode) {
  switch (mode) {
    case Addressing::Wrap: {
      const std::int64_t m = i % size;
      return m < 0 ? m + size : m;
    }
    case Addressing::Mirror: {
      std::int64_t m = i % (2 * size);
      if (m < 0) m += 2 * size;
      return m < size ? m : 2 * size - 1 - m;
    }
    case Addressing::Clamp: break;
  }
  // Reached by Clamp, and by any mode outside the enum.
  return std::clamp<std::int64_t>(i, 0, size - 1);
}

struct SamplerState {
  Filter filter = Filter::Point;
  Addressing addressU = Addressing::Clamp;
  Addressing addressV = Addressing::Clamp;
};

// Bilinear weights are the 7 bits below the integer part of the texel coordinate, so every
// partial sum of the filter fits a signed 16-bit lane.
inline constexpr int kLinearWeightBits = 7;
inline constexpr std::uint32_t kLinearWeightOne = 1u << kLinearWeightBits;

// Takes fraction bits 25..31, giving 0..127. For example, a fraction of 0.5 gives 64.
inline std::uint32_t LinearWeight(std::int64_t fixed) {
  return static_cast<std::uint32_t>(fixed >> (kTexelFractionBits - kLinearWeightBits)) & (kLinearWeightOne - 1);
}
// Right shift of a signed value floors, so -0.25 gives texel -1. The addressing mode then resolves
// that index.
inline std::int64_t TexelIndex(std::int64_t fixed) { return fixed >> kTexelFractionBits; }

// Horizontal then vertical, rounded once: (sum of texel * weight + half) / 128^2.
inline std::uint32_t LerpChannels(Argb t00, Argb t10, Argb t01, Argb t11, std::uint32_t fx, std::uint32_t fy,
                                  int shift) {
  // Each row sum is at most 255 * 128 = 32640, which fits a signed 16-bit lane.
  const std::uint32_t top = Channel(t00, shift) * (kLinearWeightOne - fx) + Channel(t10, shift) * fx;
  const std::uint32_t bottom = Channel(t01, shift) * (kLinearWeightOne - fx) + Channel(t11, shift) * fx;
  // Adds 1 << 13 before the 14-bit shift to round. For example, texels 0,255,0,255 with fx = fy =
  // 64 give (16320 * 128 + 8192) >> 14 = 128.
  return (top * (kLinearWeightOne - fy) + bottom * fy + (1u << (2 * kLinearWeightBits - 1))) >> (2 * kLinearWeightBits);
}

inline Argb BilinearBlend(Argb t00, Argb t10, Argb t01, Argb t11, std::uint32_t fx, std::uint32_t fy) {
  return PackArgb(LerpChannels(t00, t10, t01, t11, fx, fy, 24), LerpChannels(t00, t10, t01, t11, fx, fy, 16),
                  LerpChannels(t00, t10, t01, t11, fx, fy, 8), LerpChannels(t00, t10, t01, t11, fx, fy, 0));
}

// s and t are texel coordinates with texel centres at integers (u * width - 0.5).
inline Argb SampleTexture(const DecodedTexture& tex, const SamplerState& sampler, std::int64_t s, std::int64_t t) {
  // Adding half a texel before flooring picks the nearest centre: s = 2.6 becomes 3.1 and selects
  // texel 3.
  if (sampler.filter == Filter::Point) {
    const std::int64_t half = std::int64_t{1} << (kTexelFractionBits - 1);
    const std::int64_t x = AddressTexel(TexelIndex(s + half), tex.width, sampler.addressU);
    const std::int64_t y = AddressTexel(TexelIndex(t + half), tex.height, sampler.addressV);
    return tex.texels[y * tex.width + x];
  }
  // Each neighbour is addressed on its own. Under Wrap, the last column is therefore blended with
  // column 0.
  const std::int64_t i = TexelIndex(s), j = TexelIndex(t);
  const std::int64_t x0 = AddressTexel(i, tex.width, sampler.addressU);
  const std::int64_t x1 = AddressTexel(i + 1, tex.width, sampler.addressU);
  const Argb* row0 = tex.texels + AddressTexel(j, tex.height, sampler.addressV) * tex.width;
  const Argb* row1 = tex.texels + AddressTexel(j + 1, tex.height, sampler.addressV) * tex.width;
  return BilinearBlend(row0[x0], row0[x1], row1[x0], row1[x1], LinearWeight(s), LinearWeight(t));
}

// ---- stage-0 combiner ---------------------------------------------------------------------
enum class StageOp : std::uint8_t { Disable, SelectArg1, SelectArg2, Modulate };
enum class ArgSource : std::uint8_t { Diffuse, Texture, Factor, Zero };

struct StageArg {
  ArgSource source = ArgSource::Diffuse;
  bool complement = false;      // 1 - x
  bool replicateAlpha = false;  // alpha copied into the colour channels
};

struct CombinerState {
  StageOp colorOp = StageOp::Modulate;
  StageOp alphaOp = StageOp::SelectArg1;
  StageArg colorArg1, colorArg2, alphaArg1, alphaArg2;
  Argb textureFactor = 0xFFFFFFFFu;
};

// A stage with no texture bound reads opaque black as its texture.
inline constexpr Argb kMissingTexel = 0xFF000000u;

// Complement is applied before replication. With both set, an alpha of 0x40 becomes 0xBF in all
// four channels.
inline Argb ReadArg(const StageArg& arg, Argb diffuse, Argb texel, Argb factor) {
  Argb value = 0;
  switch (arg.source) {
    case ArgSource::Diffuse: value = diffuse; break;
    case ArgSource::Texture: value = texel; break;
    case ArgSource::Factor: value = factor; break;
    case ArgSource::Zero: value = 0; break;
  }
  if (arg.complement) value = ~value;
  if (arg.replicateAlpha) value = (value & 0xFF000000u) | (Channel(value, 24) * 0x010101u);
  return value;
}

inline std::uint32_t ApplyOp(StageOp op, std::uint32_t arg1, std::uint32_t arg2, std::uint32_t current) {
  switch (op) {
    // Combine passes the diffuse channel as current, so a disabled op passes the vertex colour
    // through.
    case StageOp::Disable: return current;
    case StageOp::SelectArg1: return arg1;
    case StageOp::SelectArg2: return arg2;
    // (x + 127) / 255 rounds the product. For example, 255 * 255 gives 255 and 128 * 128 gives 64.
    case StageOp::Modulate: return Div255Round(arg1 * arg2);
  }
  return current;
}

// The colour op works on the red, green and blue of the colour arguments. The alpha op works only
// on the alpha of the alpha arguments.
inline Argb Combine(const CombinerState& c, Argb diffuse, Argb texel) {
  const Argb c1 = ReadArg(c.colorArg1, diffuse, texel, c.textureFactor);
  const Argb c2 = ReadArg(c.colorArg2, diffuse, texel, c.textureFactor);
  const Argb a1 = ReadArg(c.alphaArg1, diffuse, texel, c.textureFactor);
  const Argb a2 = ReadArg(c.alphaArg2, diffuse, texel, c.textureFactor);
  return PackArgb(ApplyOp(c.alphaOp, Channel(a1, 24), Channel(a2, 24), Channel(diffuse, 24)),
                  ApplyOp(c.colorOp, Channel(c1, 16), Channel(c2, 16), Channel(diffuse, 16)),
                  ApplyOp(c.colorOp, Channel(c1, 8), Channel(c2, 8), Channel(diffuse, 8)),
                  ApplyOp(c.colorOp, Channel(c1, 0), Channel(c2, 0), Channel(diffuse, 0)));
}

// ---- alpha test ---------------------------------------------------------------------------
struct AlphaTestState {
  bool enabled = false;
  DWORD func = D3DCMP_ALWAYS;
  std::uint32_t reference = 0;
};

// The reference is compared with the combined 0..255 alpha. ALWAYS, and any unknown function,
// pass.
inline bool PassesAlphaTest(const AlphaTestState& test, std::uint32_t alpha) {
  if (!test.enabled) return true;
  const std::uint32_t ref = test.reference;
  switch (test.func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return alpha < ref;
    case D3DCMP_EQUAL: return alpha == ref;
    case D3DCMP_LESSEQUAL: return alpha <= ref;
    case D3DCMP_GREATER: return alpha > ref;
    case D3DCMP_NOTEQUAL: return alpha != ref;
    case D3DCMP_GREATEREQUAL: return alpha >= ref;
    default: return true;
  }
}

// ---- blending -----------------------------------------------------------------------------
// A blend factor is one of these values, optionally inverted (255 - x).
enum class FactorSource : std::uint8_t { Zero, SrcColor, SrcAlpha, DestAlpha, DestColor };
struct BlendFactor {
  FactorSource source = FactorSource::Zero;
  bool invert = false;
};

struct BlendState {
  bool enabled = false;
  // An inverted Zero is 255, and a 255 factor returns the channel unchanged after Div255Round. So
  // the defaults write the source as it is.
  BlendFactor src{FactorSource::Zero, true};  // ONE
  BlendFactor dest{FactorSource::Zero, false};
};

inline std::uint32_t FactorValue(BlendFactor f, Argb src, Argb dest, int shift) {
  std::uint32_t v = 0;
  switch (f.source) {
    case FactorSource::Zero: v = 0; break;
    case FactorSource::SrcColor: v = Channel(src, shift); break;
    case FactorSource::SrcAlpha: v = Channel(src, 24); break;
    case FactorSource::DestAlpha: v = Channel(dest, 24); break;
    case FactorSource::DestColor: v = Channel(dest, shift); break;
  }
  return f.invert ? 255u - v : v;
}

// Each product is at most 255 * 255, so the sum rounds to at most 510 and min clamps it. For
// example, SRCALPHA/INVSRCALPHA with src 200, alpha 128 and dest 100: (25600 + 12700 + 127) / 255
// = 150.
inline std::uint32_t BlendChannel(const BlendState& b, Argb src, Argb dest, int shift) {
  const std::uint32_t sum = Channel(src, shift) * FactorValue(b.src, src, dest, shift) +
                            Channel(dest, shift) * FactorValue(b.dest, src, dest, shift);
  return std::min(255u, Div255Round(sum));
}

// Alpha is blended with the same factors. A SrcColor factor on the alpha channel reads the source
// alpha.
inline Argb Blend(const BlendState& b, Argb src, Argb dest) {
  return PackArgb(BlendChannel(b, src, dest, 24), BlendChannel(b, src, dest, 16), BlendChannel(b, src, dest, 8),
                  BlendChannel(b, src, dest, 0));
}

// ---- back buffer --------------------------------------------------------------------------
// 16-bit channels are scaled with exact rounding both ways (v * 31 / 255 rounded, and back).
inline std::uint32_t ToBits(std::uint32_t v8, std::uint32_t maxValue) { return (v8 * maxValue + 127u) / 255u; }
// For 5 bits, 31 gives 255 and 16 gives 132; ToBits turns 132 back into 16, so the round trip
// keeps the stored value.
inline std::uint32_t FromBits(std::uint32_t v, std::uint32_t maxValue) { return (v * 255u + maxValue / 2u) / maxValue; }

enum class TargetKind : std::uint8_t { A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5 };

// memcpy reads unaligned pixels in native byte order. Every format without stored alpha reads back
// as alpha 255, so a DestAlpha factor sees opaque.
inline Argb ReadTarget(TargetKind kind, const std::uint8_t* p) {
  if (kind == TargetKind::A8R8G8B8 || kind == TargetKind::X8R8G8B8) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return kind == TargetKind::X8R8G8B8 ? (v | 0xFF000000u) : v;
  }
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  if (kind == TargetKind::R5G6B5) {
    // The top 5 bits are red and the middle 6 bits are green.
    return PackArgb(255u, FromBits(v >> 11, 31), FromBits((v >> 5) & 63u, 63), FromBits(v & 31u, 31));
  }
  // Bit 15 of X1R5G5B5 is ignored on reading.
  return PackArgb(255u, FromBits((v >> 10) & 31u, 31), FromBits((v >> 5) & 31u, 31), FromBits(v & 31u, 31));
}

// Unused bits (X) are written as ones.
inline void WriteTarget(TargetKind kind, std::uint8_t* p, Argb c) {
  if (kind == TargetKind::A8R8G8B8 || kind == TargetKind::X8R8G8B8) {
    const std::uint32_t v = kind == TargetKind::X8R8G8B8 ? (c | 0xFF000000u) : c;
    std::memcpy(p, &v, 4);
    return;
  }
  std::uint16_t v;
  if (kind == TargetKind::R5G6B5) {
    v = static_cast<std::uint16_t>((ToBits(Channel(c, 16), 31) << 11) | (ToBits(Channel(c, 8), 63) << 5) |
                                   ToBits(Channel(c, 0), 31));
  } else {
    // 0x8000 is the X bit. Both 16-bit formats drop the colour's alpha.
    v = static_cast<std::uint16_t>(0x8000u | (ToBits(Channel(c, 16), 31) << 10) | (ToBits(Channel(c, 8), 31) << 5) |
                                   ToBits(Channel(c, 0), 31));
  }
  std::memcpy(p, &v, 2);
}

// This is the byte step between pixels in a target row.
inline int TargetBytes(TargetKind kind) { return kind == TargetKind::A8R8G8B8 || kind == TargetKind::X8R8G8B8 ? 4 : 2; }

// Everything a pixel needs besides its coordinates and interpolated values.
struct PixelPipeline {
  DecodedTexture texture;
  // When this is false, the texture field is ignored and kMissingTexel is used.
  bool hasTexture = false;
  SamplerState sampler;
  CombinerState combiner;
  AlphaTestState alphaTest;
  BlendState blend;
  TargetKind target = TargetKind::X8R8G8B8;
};

// The whole per-pixel path: sample, combine, test, blend, write.
inline void ShadePixel(const PixelPipeline& p, std::int64_t s, std::int64_t t, Argb diffuse, std::uint8_t* dest) {
  // The texture is sampled even when no combiner argument reads it.
  const Argb texel = p.hasTexture ? SampleTexture(p.texture, p.sampler, s, t) : kMissingTexel;
  const Argb color = Combine(p.combiner, diffuse, texel);
  // A pixel that fails the test leaves dest untouched. The test sees the combined alpha, before
  // any blending.
  if (!PassesAlphaTest(p.alphaTest, Channel(color, 24))) return;
  // The target is read only when blending is on, and blending sees the pixel in its stored
  // precision.
  WriteTarget(p.target, dest, p.blend.enabled ? Blend(p.blend, color, ReadTarget(p.target, dest)) : color);
}

}  // namespace raster
