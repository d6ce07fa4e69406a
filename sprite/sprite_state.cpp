/*
 * Records the device state blocks the sprite renderer uses: vertex format, geometry states, two
 * texture stages and either source-alpha blending or an alpha test, whichever the device supports.
 * The same calls record both the block that applies the sprite's settings and the block that saves
 * the caller's, and the saving block also covers the bound texture, the stream source and the
 * blend switch. The renderer records both blocks once, when it is created.
 */
#include "sprite/sprite_state.h"

#include <span>

#include "sprite/sprite_renderer.h"

namespace sprite {

namespace {

struct RenderStateRow {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
struct StageStateRow {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE state;
  DWORD value;
};

constexpr RenderStateRow kGeometryStates[] = {
    {D3DRS_WRAP0, 0},         {D3DRS_FILLMODE, D3DFILL_SOLID},     {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_CLIPPING, 1},      {D3DRS_VERTEXBLEND, D3DVBF_DISABLE}, {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
    {D3DRS_PATCHSEGMENTS, 1},
};

// Stage 0 multiplies texture and vertex colour for both colour and alpha, with linear filtering,
// no mip filtering and clamped addressing; stage 1 is turned off so no later stage changes the
// result.
constexpr StageStateRow kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},    {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},     {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    {0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},   {0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},
    {0, D3DTSS_MIPFILTER, D3DTEXF_NONE},     {0, D3DTSS_TEXCOORDINDEX, 0},
    {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP}, {0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, 0},
};

constexpr RenderStateRow kBlendStates[] = {
    {D3DRS_ALPHABLENDENABLE, 1},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
};

// Used only when the device cannot blend with source alpha: texels pass when their alpha is at
// least 0x7F and are dropped otherwise, so edges come out hard.
constexpr RenderStateRow kAlphaTestStates[] = {
    {D3DRS_ALPHATESTENABLE, 1},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    {D3DRS_ALPHAREF, 0x7F},
};

void SetRenderStates(IDirect3DDevice8* device, std::span<const RenderStateRow> rows) {
  for (const RenderStateRow& row : rows) device->SetRenderState(row.state, row.value);
}

}  // namespace

// Both factors are needed; a device offering only one of them gets the alpha test.
bool CanBlendSourceAlpha(const D3DCAPS8& caps) {
  return (caps.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA) != 0 && (caps.DestBlendCaps & D3DPBLENDCAPS_INVSRCALPHA) != 0;
}

// The rows are recorded between BeginStateBlock and EndStateBlock, so each call adds its state to
// the block instead of changing the device; with saveBindings the block also covers the bindings,
// and a capture replaces the values recorded here with the caller's current ones.
DWORD RecordSpriteStateBlock(IDirect3DDevice8* device, const D3DCAPS8& caps, bool saveBindings) {
  device->BeginStateBlock();
  device->SetVertexShader(kSpriteVertexFormat);
  SetRenderStates(device, kGeometryStates);
  for (const StageStateRow& row : kStageStates) device->SetTextureStageState(row.stage, row.state, row.value);
  SetRenderStates(device, CanBlendSourceAlpha(caps) ? std::span<const RenderStateRow>(kBlendStates)
                                                    : std::span<const RenderStateRow>(kAlphaTestStates));
  if (saveBindings) {
    // Every draw sets the blend switch; without the blend rows it must still be saved and restored.
    if (!CanBlendSourceAlpha(caps)) device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // The sprite block leaves the texture and the stream alone, because each draw binds its own
    // texture and passes its vertices directly.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
  }
  DWORD block = 0;
  // The handle is left as 0 when the device records no block, and the renderer skips deleting a 0
  // handle.
  device->EndStateBlock(&block);
  return block;
}

}  // namespace sprite
