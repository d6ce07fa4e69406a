#include "platform/softdevice/raster_states.h"

#include <cstddef>

namespace raster {
namespace {

// The texture factor render state (an ARGB colour), read by D3DTA_TFACTOR arguments.
constexpr DWORD kRenderStateTextureFactor = 60;
constexpr DWORD kArgSelectorMask = 0x0F;
constexpr DWORD kArgComplement = 0x10;
constexpr DWORD kArgAlphaReplicate = 0x20;

// Lookup of a state value in a small table, with the value used for anything unlisted.
template <class T>
struct Choice {
  DWORD value;
  T meaning;
};
template <class T, std::size_t N>
T Choose(const Choice<T> (&table)[N], DWORD value, T fallback) {
  for (const Choice<T>& c : table) {
    if (c.value == value) return c.meaning;
  }
  return fallback;
}

// Other texture operations draw as MODULATE, the device's default for stage 0.
constexpr Choice<StageOp> kOps[] = {
    {D3DTOP_DISABLE, StageOp::Disable},
    {D3DTOP_SELECTARG1, StageOp::SelectArg1},
    {D3DTOP_SELECTARG2, StageOp::SelectArg2},
    {D3DTOP_MODULATE, StageOp::Modulate},
};

// At stage 0 the current colour is the diffuse colour; specular and temporary read as zero.
constexpr Choice<ArgSource> kArgSources[] = {
    {D3DTA_DIFFUSE, ArgSource::Diffuse},
    {D3DTA_CURRENT, ArgSource::Diffuse},
    {D3DTA_TEXTURE, ArgSource::Texture},
    {3, ArgSource::Factor},  // D3DTA_TFACTOR
};

// NONE draws as POINT; anisotropic and the cubic filters draw as LINEAR.
constexpr Choice<Filter> kFilters[] = {
    {D3DTEXF_NONE, Filter::Point},
    {D3DTEXF_POINT, Filter::Point},
};

// BORDER and MIRRORONCE draw as CLAMP.
constexpr Choice<Addressing> kAddressing[] = {
    {D3DTADDRESS_WRAP, Addressing::Wrap},
    {D3DTADDRESS_MIRROR, Addressing::Mirror},
};

// clang-format off
constexpr Choice<BlendFactor> kBlendFactors[] = {
    {D3DBLEND_ZERO, {FactorSource::Zero, false}},      {D3DBLEND_ONE, {FactorSource::Zero, true}},
    {3, {FactorSource::SrcColor, false}},              {4, {FactorSource::SrcColor, true}},
    {D3DBLEND_SRCALPHA, {FactorSource::SrcAlpha, false}}, {D3DBLEND_INVSRCALPHA, {FactorSource::SrcAlpha, true}},
    {7, {FactorSource::DestAlpha, false}},             {8, {FactorSource::DestAlpha, true}},
    {9, {FactorSource::DestColor, false}},             {10, {FactorSource::DestColor, true}},
};
// clang-format on

StageArg TranslateArg(DWORD value) {
  return {Choose(kArgSources, value & kArgSelectorMask, ArgSource::Zero), (value & kArgComplement) != 0,
          (value & kArgAlphaReplicate) != 0};
}

}  // namespace

TranslatedStates TranslateStates(const RasterStates& states) {
  const DWORD* rs = states.render;
  const DWORD* stage = states.stage[0];
  TranslatedStates out;
  PixelPipeline& p = out.pipeline;
  CombinerState& c = p.combiner;
  c.colorOp = Choose(kOps, stage[D3DTSS_COLOROP], StageOp::Modulate);
  c.alphaOp = Choose(kOps, stage[D3DTSS_ALPHAOP], StageOp::Modulate);
  c.colorArg1 = TranslateArg(stage[D3DTSS_COLORARG1]);
  c.colorArg2 = TranslateArg(stage[D3DTSS_COLORARG2]);
  c.alphaArg1 = TranslateArg(stage[D3DTSS_ALPHAARG1]);
  c.alphaArg2 = TranslateArg(stage[D3DTSS_ALPHAARG2]);
  c.textureFactor = rs[kRenderStateTextureFactor];
  p.sampler.addressU = Choose(kAddressing, stage[D3DTSS_ADDRESSU], Addressing::Clamp);
  p.sampler.addressV = Choose(kAddressing, stage[D3DTSS_ADDRESSV], Addressing::Clamp);
  out.magFilter = Choose(kFilters, stage[D3DTSS_MAGFILTER], Filter::Linear);
  out.minFilter = Choose(kFilters, stage[D3DTSS_MINFILTER], Filter::Linear);
  p.alphaTest = {rs[D3DRS_ALPHATESTENABLE] != 0, rs[D3DRS_ALPHAFUNC], rs[D3DRS_ALPHAREF] & 0xFFu};
  p.blend.enabled = rs[D3DRS_ALPHABLENDENABLE] != 0;
  p.blend.src = Choose(kBlendFactors, rs[D3DRS_SRCBLEND], BlendFactor{FactorSource::Zero, true});
  p.blend.dest = Choose(kBlendFactors, rs[D3DRS_DESTBLEND], BlendFactor{FactorSource::Zero, false});
  out.cullMode = rs[D3DRS_CULLMODE];
  return out;
}

}  // namespace raster
