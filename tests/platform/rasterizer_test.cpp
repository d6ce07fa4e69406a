// Pixel tests of the software rasterizer, driven directly on memory surfaces.
#include "platform/softdevice/rasterizer.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "tests/platform/raster_fixture.h"

namespace {

using namespace rastertest;

// Pixel tests drive SoftRasterizer::DrawPrimitiveUP, directly or through the fixture's DrawFan, on
// in-memory Canvas targets, with States holding render and stage-0 state and Texture wrapping raw
// texel bytes. Each test fills a canvas with a known colour, draws one or more quads, then reads
// pixels back with Canvas::Get or compares the raw bytes. Cases cover refused calls, coverage and
// texel placement, stage operations, blending and alpha test, 16-bit packing, texture decoding and
// its cache, addressing and filtering, and hostile coordinates. A seeded random comparison then
// checks the fast path against the reference path. kBackground is the fill against which untouched
// pixels are checked.
constexpr std::uint32_t kBackground = 0xFF204060;

// Gives each texel an opaque, distinct colour so a test can tell which texel landed on a pixel:
// texel 0 is 0xFF102030 and texel 1 is 0xFF1B3D67. For counts up to 16 the largest sum is
// 0xB6D669, so it never spills into the alpha byte.
std::vector<std::uint32_t> NumberedTexels(std::uint32_t count) {
  std::vector<std::uint32_t> texels(count);
  for (std::uint32_t i = 0; i < count; ++i) texels[i] = 0xFF000000u | (i * 0x0B1D37u + 0x102030u);
  return texels;
}

// Returns the 8-bit channel at the given bit shift of an ARGB value; shift 16 of 0xFF123456 gives
// 0x12.
int ChannelOf(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Compares two ARGB values channel by channel within the tolerance; passing false for withAlpha
// leaves the top byte out of the comparison.
void ExpectNear(std::uint32_t expected, std::uint32_t actual, int tolerance, bool withAlpha = true) {
  for (int shift : {0, 8, 16, 24}) {
    if (shift == 24 && !withAlpha) continue;
    EXPECT_NEAR(ChannelOf(expected, shift), ChannelOf(actual, shift), tolerance)
        << std::hex << "expected " << expected << " got " << actual << " channel shift " << std::dec << shift;
  }
}

// ---- refusals -----------------------------------------------------------------------------
struct RefusalCase {
  const char* name;
  // FVF code set as the vertex shader; every case except OtherVertexFormat uses kFvf.
  DWORD vertexShader;
  D3DPRIMITIVETYPE type;
  UINT primitives;
  // When true, a null vertex pointer is passed instead of the quad's corners.
  bool nullVertices;
  // Bytes per vertex. A kFvf vertex takes 16 (XYZRHW) + 4 (diffuse) + 8 (one 2D coordinate pair) =
  // 28 bytes, so 24 is too small.
  UINT stride;
  D3DFORMAT target;
  // Canvas width; the height is always 4.
  std::uint32_t targetWidth;
};

class RasterRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each refusal must return D3DERR_INVALIDCALL and leave every byte of the canvas, row padding
// included, as it was.
TEST_P(RasterRefusal, IsInvalidCallAndLeavesTheTargetAlone) {
  const RefusalCase& c = GetParam();
  Canvas canvas(c.targetWidth, 4, c.target, kBackground);
  const std::vector<std::uint8_t> before = canvas.bytes;
  States states;
  states.vertexShader = c.vertexShader;
  const Quad quad = PixelQuad(0, 0, 4, 4, 0xFFFFFFFF);
  SoftRasterizer r;
  // No texture is bound, so only the field the case changes can cause the refusal.
  EXPECT_EQ(D3DERR_INVALIDCALL, r.DrawPrimitiveUP(canvas.surface, states.View(), nullptr, c.type, c.primitives,
                                                  c.nullVertices ? nullptr : quad.corners, c.stride));
  EXPECT_EQ(before, canvas.bytes);
}

constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// The lambda names each instance after its case. Each case changes one field of the fan settings
// the others share. AbsurdPrimitiveCount asks for 0xFFFFFFFF list triangles, far more than a
// 4-vertex quad supplies, and TargetTooWide draws on a canvas 9000 pixels wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, RasterRefusal,
    ::testing::Values(
        RefusalCase{"OtherVertexFormat", D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_TRIANGLEFAN, 2, false, 28,
                    D3DFMT_X8R8G8B8, 4},
        RefusalCase{"TriangleStrip", kFvf, D3DPT_TRIANGLESTRIP, 2, false, 28, D3DFMT_X8R8G8B8, 4},
        RefusalCase{"PointList", kFvf, D3DPT_POINTLIST, 2, false, 28, D3DFMT_X8R8G8B8, 4},
        RefusalCase{"NoPrimitives", kFvf, D3DPT_TRIANGLEFAN, 0, false, 28, D3DFMT_X8R8G8B8, 4},
        RefusalCase{"AbsurdPrimitiveCount", kFvf, D3DPT_TRIANGLELIST, 0xFFFFFFFFu, false, 28, D3DFMT_X8R8G8B8, 4},
        RefusalCase{"NullVertices", kFvf, D3DPT_TRIANGLEFAN, 2, true, 28, D3DFMT_X8R8G8B8, 4},
        RefusalCase{"StrideTooSmall", kFvf, D3DPT_TRIANGLEFAN, 2, false, 24, D3DFMT_X8R8G8B8, 4},
        RefusalCase{"TargetFormatWithoutWriter", kFvf, D3DPT_TRIANGLEFAN, 2, false, 28, D3DFMT_A4R4G4B4, 4},
        RefusalCase{"TargetTooWide", kFvf, D3DPT_TRIANGLEFAN, 2, false, 28, D3DFMT_X8R8G8B8, 9000}),
    [](const auto& info) { return std::string(info.param.name); });

// An undecodable texture format must give D3DERR_WRONGTEXTUREFORMAT rather than INVALIDCALL, and
// no pixel may be written.
TEST(Rasterizer, RefusesATextureItCannotDecode) {
  Canvas canvas(4, 4, D3DFMT_X8R8G8B8, kBackground);
  // A 1x1 texture with a 4-byte pitch and zeroed bytes.
  Texture texture(1, 1, D3DFMT_UNKNOWN, 4, std::vector<std::uint8_t>(4, 0));
  SoftRasterizer r;
  EXPECT_EQ(D3DERR_WRONGTEXTUREFORMAT, DrawFan(r, canvas, States(), &texture, PixelQuad(0, 0, 4, 4, 0xFFFFFFFF)));
  EXPECT_EQ(kBackground, canvas.Get(1, 1));
}

// ---- coverage and texel mapping -------------------------------------------------------------
class HalfPixelAlignment : public ::testing::TestWithParam<DWORD> {};

// A 4x4 quad at an integer position covers exactly its 16 pixels, texel (i, j) on pixel (x+i, y+j),
// whether sampled with point or (for a 1:1 quad) linear filtering.
TEST_P(HalfPixelAlignment, TexelsLandOnExactlyTheExpectedPixels) {
  // An A8R8G8B8 target keeps each texel's alpha, so whole pixels can be compared exactly.
  Canvas canvas(12, 12, D3DFMT_A8R8G8B8, kBackground);
  Texture texture(4, 4, NumberedTexels(16));
  States states;
  states.Filter(GetParam());
  SoftRasterizer r;
  // The quad at (5,3), 4 pixels square, covers pixels x 5..8 and y 3..6.
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, PixelQuad(5, 3, 4, 4, 0xFFFFFFFF)));
  const std::vector<std::uint32_t> texels = NumberedTexels(16);
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 12; ++x) {
      const bool inside = x >= 5 && x < 9 && y >= 3 && y < 7;
      // Pixel (6,4), for example, must hold texel (4-3)*4 + (6-5) = 5. Every pixel outside must
      // keep the background exactly, so there is no partial coverage.
      EXPECT_EQ(inside ? texels[(y - 3) * 4 + (x - 5)] : kBackground, canvas.Get(x, y)) << x << "," << y;
    }
  }
  for (std::uint32_t y = 0; y < 12; ++y) {
    // Bytes 48 to 55 of each row lie after the 12 four-byte pixels; they must still read 0xEE, so
    // no write may run past a row's last pixel.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(0xEE, canvas.bytes[y * canvas.surface.pitch + 48 + i]) << "row slack";
  }
}

// Point and linear filtering must give identical results when texels map 1:1 onto pixels.
INSTANTIATE_TEST_SUITE_P(Filters, HalfPixelAlignment, ::testing::Values(D3DTEXF_POINT, D3DTEXF_LINEAR));

// Two triangles of a fan share their diagonal, and neighbouring quads share edges: with blending,
// a pixel touched twice would come out darker, a pixel missed would keep the background.
TEST(Rasterizer, TopLeftRuleTouchesEveryPixelOnce) {
  Canvas canvas(16, 16, D3DFMT_X8R8G8B8, 0xFF000000);
  States states;
  // SELECTARG2 picks the vertex diffuse colour, as the SelectDiffuse case below shows.
  states.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG2;
  states.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
  // Blending makes a double hit visible; an opaque overwrite would hide it.
  states.SourceOver();
  SoftRasterizer r;
  // Sixteen abutting 4x4 quads tile the 16x16 canvas with no gaps.
  for (int y = 0; y < 16; y += 4) {
    for (int x = 0; x < 16; x += 4)
      ASSERT_EQ(S_OK, DrawFan(r, canvas, states, nullptr, PixelQuad(x, y, 4, 4, 0x80FFFFFF)));
  }
  // A square whose diagonal runs through pixel centres, off the grid.
  const Quad square = ScreenQuad(2, 2, 14, 14, 0x80FFFFFF);
  // A fresh black canvas, so the off-grid square is judged alone.
  Canvas once(16, 16, D3DFMT_X8R8G8B8, 0xFF000000);
  ASSERT_EQ(S_OK, DrawFan(r, once, states, nullptr, square));
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      // White at alpha 0x80 over black gives 255*128/255 = 0x80 per channel. A second hit would
      // reach about 0xC0, and a missed pixel would stay 0.
      EXPECT_EQ(0xFF808080u, canvas.Get(x, y)) << x << "," << y;
      // Edges through pixel centres: the left and top ones belong to the square, right and bottom do not.
      const bool inside = x >= 2 && x < 14 && y >= 2 && y < 14;
      EXPECT_EQ(inside ? 0xFF808080u : 0xFF000000u, once.Get(x, y)) << x << "," << y;
    }
  }
}

TEST(Rasterizer, CullModeFollowsTheWindingOnAYDownScreen) {
  // The fan order of ScreenQuad runs counter-clockwise on screen.
  struct Case {
    DWORD cull;
    bool drawn;
  };
  // The quad winds counter-clockwise, so only D3DCULL_CCW removes it; D3DCULL_CW culls clockwise
  // triangles and keeps it.
  for (const Case c : {Case{D3DCULL_NONE, true}, Case{D3DCULL_CW, true}, Case{D3DCULL_CCW, false}}) {
    Canvas canvas(4, 4, D3DFMT_X8R8G8B8, kBackground);
    States states;
    states.render[D3DRS_CULLMODE] = c.cull;
    states.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG2;
    SoftRasterizer r;
    ASSERT_EQ(S_OK, DrawFan(r, canvas, states, nullptr, PixelQuad(0, 0, 4, 4, 0xFF123456)));
    // Pixel (2,2) lies inside the quad.
    EXPECT_EQ(c.drawn ? 0xFF123456u : kBackground, canvas.Get(2, 2)) << "cull mode " << c.cull;
  }
}

// ---- colour ---------------------------------------------------------------------------------
struct ColorCase {
  const char* name;
  std::uint32_t texel;
  D3DCOLOR diffuse;
  // Stage-0 colour and alpha operations.
  DWORD colorOp, alphaOp;
  // When true, the result is blended source-over onto kBackground.
  bool blend;
  std::uint32_t expected;  // on the X8R8G8B8 background kBackground
};

class StageAndBlend : public ::testing::TestWithParam<ColorCase> {};

TEST_P(StageAndBlend, ProducesTheExpectedColourWithinOne) {
  const ColorCase& c = GetParam();
  Canvas canvas(4, 4, D3DFMT_X8R8G8B8, kBackground);
  // A 1x1 texture, so every pixel samples the same texel whatever the filter.
  Texture texture(1, 1, {c.texel});
  States states;
  states.stage[0][D3DTSS_COLOROP] = c.colorOp;
  states.stage[0][D3DTSS_ALPHAOP] = c.alphaOp;
  if (c.blend) states.SourceOver();
  SoftRasterizer r;
  // The quad covers pixels 1..2 in both x and y.
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, PixelQuad(1, 1, 2, 2, c.diffuse)));
  // Alpha is left out: the target is X8R8G8B8.
  ExpectNear(c.expected, canvas.Get(1, 2), 1, false);
  // Pixel (0,0) lies outside the quad and must not change.
  EXPECT_EQ(kBackground, canvas.Get(0, 0));
}

// kBackground is red 0x20, green 0x40, blue 0x60. In BlendHalfDiffuseAlpha, green is (0xFF*128 +
// 0x40*127)/255 ≈ 0xA0 and blue is (0xFF*128 + 0x60*127)/255 ≈ 0xB0. In ModulateOpaque, blue is
// 0x40*0x80/255 = 0x20.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageAndBlend,
    ::testing::Values(
        // 0x80 * 0x80 / 255 = 0x40; 0xFF * 0x80 / 255 = 0x80.
        ColorCase{"ModulateOpaque", 0xFFFF8040, 0xFF80FF80, D3DTOP_MODULATE, D3DTOP_MODULATE, false, 0xFF808020},
        ColorCase{"WhiteLeavesTheTexelUnchanged", 0xFF123456, 0xFFFFFFFF, D3DTOP_MODULATE, D3DTOP_MODULATE, false,
                  0xFF123456},
        ColorCase{"SelectTexture", 0xFF123456, 0xFF000000, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, false, 0xFF123456},
        ColorCase{"SelectDiffuse", 0xFF123456, 0xFF654321, D3DTOP_SELECTARG2, D3DTOP_SELECTARG2, false, 0xFF654321},
        ColorCase{"DisableGivesDiffuse", 0xFF123456, 0xFFABCDEF, D3DTOP_DISABLE, D3DTOP_DISABLE, false, 0xFFABCDEF},
        // Alpha 0x80 from the diffuse colour: (0xFF * 128 + 0x20 * 127) / 255 = 0x90 (red).
        ColorCase{"BlendHalfDiffuseAlpha", 0xFFFFFFFF, 0x80FFFFFF, D3DTOP_MODULATE, D3DTOP_MODULATE, true, 0xFF90A0B0},
        // Texel alpha 0x40 times diffuse alpha 0x80 = 0x20: (0xFF * 32 + 0x60 * 223) / 255 = 0x74 for blue.
        ColorCase{"BlendModulatedAlpha", 0x40FFFFFF, 0x80FFFFFF, D3DTOP_MODULATE, D3DTOP_MODULATE, true, 0xFF3C5874},
        ColorCase{"BlendTransparentKeepsBackground", 0x00FFFFFF, 0xFFFFFFFF, D3DTOP_MODULATE, D3DTOP_MODULATE, true,
                  kBackground}),
    [](const auto& info) { return std::string(info.param.name); });

struct AlphaTestCase {
  DWORD func;
  // Alpha byte of a texel whose colour is pure red.
  std::uint32_t texelAlpha;
  bool drawn;
};

class AlphaTest : public ::testing::TestWithParam<AlphaTestCase> {};

// The reference is fixed at 0x7F and alphas sit just around it, so 0x7E, 0x7F and 0x80 tell strict
// from non-strict comparisons.
TEST_P(AlphaTest, ComparesTheStageAlphaWithTheReference) {
  const AlphaTestCase& c = GetParam();
  Canvas canvas(2, 2, D3DFMT_X8R8G8B8, kBackground);
  Texture texture(1, 1, {(c.texelAlpha << 24) | 0x00FF0000u});
  States states;
  states.render[D3DRS_ALPHATESTENABLE] = 1;
  states.render[D3DRS_ALPHAFUNC] = c.func;
  states.render[D3DRS_ALPHAREF] = 0x7F;
  SoftRasterizer r;
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, PixelQuad(0, 0, 2, 2, 0xFFFFFFFF)));
  // A passing pixel shows the texel's red, and a rejected one keeps the background.
  EXPECT_EQ(c.drawn ? 0xFFFF0000u : kBackground, canvas.Get(1, 1));
}

// GREATER rejects 0x7F, since it is not above 0x7F, and accepts 0x80. NEVER rejects even 0xFF, and
// ALWAYS accepts 0.
INSTANTIATE_TEST_SUITE_P(
    Functions, AlphaTest,
    ::testing::Values(AlphaTestCase{D3DCMP_GREATEREQUAL, 0x7F, true}, AlphaTestCase{D3DCMP_GREATEREQUAL, 0x7E, false},
                      AlphaTestCase{D3DCMP_GREATER, 0x7F, false}, AlphaTestCase{D3DCMP_GREATER, 0x80, true},
                      AlphaTestCase{D3DCMP_LESS, 0x7E, true}, AlphaTestCase{D3DCMP_LESSEQUAL, 0x80, false},
                      AlphaTestCase{D3DCMP_EQUAL, 0x7F, true}, AlphaTestCase{D3DCMP_NOTEQUAL, 0x7F, false},
                      AlphaTestCase{D3DCMP_NEVER, 0xFF, false}, AlphaTestCase{D3DCMP_ALWAYS, 0x00, true}));

// ---- 16-bit back buffers --------------------------------------------------------------------
struct SixteenBitCase {
  D3DFORMAT format;
  std::uint32_t background;  // raw 16-bit value
  D3DCOLOR diffuse;
  bool blend;
  std::uint32_t expected;  // raw 16-bit value
};

class SixteenBitTarget : public ::testing::TestWithParam<SixteenBitCase> {};

// A 1x1 quad writes only pixel (1,1). Its neighbours on the same row must keep the raw background,
// so a 16-bit write may not touch adjacent bytes.
TEST_P(SixteenBitTarget, PacksWithExactRounding) {
  const SixteenBitCase& c = GetParam();
  Canvas canvas(3, 3, c.format, c.background);
  States states;
  states.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG2;
  states.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
  if (c.blend) states.SourceOver();
  SoftRasterizer r;
  // No texture is bound, so the selected diffuse colour is what gets packed.
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, nullptr, PixelQuad(1, 1, 1, 1, c.diffuse)));
  EXPECT_EQ(c.expected, canvas.Get(1, 1));
  EXPECT_EQ(c.background, canvas.Get(0, 1));
  EXPECT_EQ(c.background, canvas.Get(2, 1));
}

// X1R5G5B5 results carry bit 15 (0x8000). In that format, green 0x84 packs as 0x84*31/255 = 16.05,
// giving 16. In the last case, red 31 expands to 255 and blends to 255*128/255 + 255*127/255 =
// 255.
INSTANTIATE_TEST_SUITE_P(
    Formats, SixteenBitTarget,
    ::testing::Values(
        // 0x84 * 31 / 255 = 16.05 -> 16; 0x84 * 63 / 255 = 32.6 -> 33; 0x07 * 31 / 255 = 0.85 -> 1.
        SixteenBitCase{D3DFMT_R5G6B5, 0x0000, 0xFF848407, false, (16u << 11) | (33u << 5) | 1u},
        SixteenBitCase{D3DFMT_X1R5G5B5, 0x0000, 0xFF848407, false, 0x8000u | (16u << 10) | (16u << 5) | 1u},
        // White at half alpha over black: 0x80 -> 16 (of 31) and 32 (of 63).
        SixteenBitCase{D3DFMT_R5G6B5, 0x0000, 0x80FFFFFF, true, (16u << 11) | (32u << 5) | 16u},
        // Over full red (31 -> 255): red stays 255, green and blue become 0x80.
        SixteenBitCase{D3DFMT_X1R5G5B5, 0x7C00, 0x80FFFFFF, true, 0x8000u | (31u << 10) | (16u << 5) | 16u}));

// ---- textures --------------------------------------------------------------------------------
struct FormatCase {
  const char* name;
  D3DFORMAT format;
  std::vector<std::uint8_t> texel;
  std::uint32_t expected;
};

class TextureFormats : public ::testing::TestWithParam<FormatCase> {};

// The texel is selected unchanged and written to an A8R8G8B8 target, so the decoded alpha is
// visible in the result.
TEST_P(TextureFormats, DecodeThroughThePixelCodecs) {
  const FormatCase& c = GetParam();
  Canvas canvas(2, 2, D3DFMT_A8R8G8B8, kBackground);
  // The pitch equals the byte count of the single texel.
  Texture texture(1, 1, c.format, static_cast<std::uint32_t>(c.texel.size()), c.texel);
  States states;
  states.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
  states.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  SoftRasterizer r;
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, PixelQuad(0, 0, 2, 2, 0xFFFFFFFF)));
  EXPECT_EQ(c.expected, canvas.Get(1, 1));
}

// Bytes are little-endian. R5G6B5 {0x00,0xF8} is 0xF800, full red. A4R4G4B4 {0x4C,0xF8} is 0xF84C,
// and each nibble n widens to n*17, so 0x8 becomes 0x88 and 0xC becomes 0xCC. X8R8G8B8 reads alpha
// 0xFF whatever its fourth byte, and L8 copies luminance into all three channels.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureFormats,
    ::testing::Values(FormatCase{"A8R8G8B8", D3DFMT_A8R8G8B8, {0x33, 0x22, 0x11, 0x80}, 0x80112233},
                      FormatCase{"X8R8G8B8", D3DFMT_X8R8G8B8, {0x33, 0x22, 0x11, 0x00}, 0xFF112233},
                      FormatCase{"R5G6B5", D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
                      FormatCase{"A4R4G4B4", D3DFMT_A4R4G4B4, {0x4C, 0xF8}, 0xFF8844CC},
                      FormatCase{"L8", D3DFMT_L8, {0x80}, 0xFF808080}),
    [](const auto& info) { return std::string(info.param.name); });

// The same rasterizer draws every time, so its decoded copy of the texture persists between draws.
TEST(Rasterizer, RedecodesATextureOnlyWhenItsGenerationChanges) {
  Canvas canvas(2, 2, D3DFMT_X8R8G8B8, kBackground);
  Texture texture(1, 1, {0xFF112233});
  States states;
  SoftRasterizer r;
  const Quad quad = PixelQuad(0, 0, 2, 2, 0xFFFFFFFF);
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, quad));
  EXPECT_EQ(0xFF112233u, canvas.Get(0, 0));
  const std::uint32_t changed = 0xFF445566;
  // The texel bytes change while the generation stays the same.
  std::memcpy(texture.bytes.data(), &changed, 4);
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, quad));
  EXPECT_EQ(0xFF112233u, canvas.Get(0, 0)) << "same generation: the decoded copy is reused";
  // A new generation makes the next draw decode the bytes again.
  texture.texture.generation = 2;
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, quad));
  EXPECT_EQ(0xFF445566u, canvas.Get(0, 0));
  const std::uint32_t again = 0xFF778899;
  std::memcpy(texture.bytes.data(), &again, 4);
  // ForgetTexture drops the cached copy even though the generation did not change.
  r.ForgetTexture(&texture);
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, quad));
  EXPECT_EQ(0xFF778899u, canvas.Get(0, 0)) << "a forgotten texture is decoded afresh";
}

struct AddressCase {
  DWORD mode;
  // Expected colour of each pixel in the single row.
  std::uint32_t expected[8];  // pixels 0..7 of a row spanning u from 0 to 4 over a 2-texel texture
};

class Addressing : public ::testing::TestWithParam<AddressCase> {};

// Corners 2 and 3 get u = 4, so eight pixels span u 0..4 over two texels. The centre of pixel x
// then falls at texel coordinate (x+0.5)/8*4*2 = x+0.5, that is texel x before addressing.
TEST_P(Addressing, RepeatsMirrorsOrHoldsTheEdgeTexel) {
  const AddressCase& c = GetParam();
  Canvas canvas(8, 1, D3DFMT_X8R8G8B8, kBackground);
  Texture texture(2, 1, {0xFF0000FF, 0xFFFF0000});
  States states;
  states.stage[0][D3DTSS_ADDRESSU] = c.mode;
  SoftRasterizer r;
  Quad quad = PixelQuad(0, 0, 8, 1, 0xFFFFFFFF);
  quad.corners[2].u = quad.corners[3].u = 4.0f;
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, quad));
  for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(c.expected[x], canvas.Get(x, 0)) << "pixel " << x;
}

constexpr std::uint32_t B = 0xFF0000FF, R = 0xFFFF0000;
// WRAP takes x mod 2. MIRROR reverses every other repeat, giving the period 0,1,1,0. CLAMP holds
// texel 1 from pixel 1 onward.
INSTANTIATE_TEST_SUITE_P(Modes, Addressing,
                         ::testing::Values(AddressCase{D3DTADDRESS_WRAP, {B, R, B, R, B, R, B, R}},
                                           AddressCase{D3DTADDRESS_MIRROR, {B, R, R, B, B, R, R, B}},
                                           AddressCase{D3DTADDRESS_CLAMP, {B, R, R, R, R, R, R, R}}));

// Texture coordinates follow 1/w across the screen, not the screen position.
TEST(Rasterizer, InterpolatesTextureCoordinatesWithPerspective) {
  Canvas canvas(16, 1, D3DFMT_X8R8G8B8, kBackground);
  std::vector<std::uint32_t> ramp(16);
  // The blue channel of texel i is i*16, so each texel is distinct.
  for (std::uint32_t i = 0; i < 16; ++i) ramp[i] = 0xFF000000u | (i * 16u);
  Texture texture(16, 1, ramp);
  States states;
  SoftRasterizer r;
  Quad quad = PixelQuad(0, 0, 16, 1, 0xFFFFFFFF);
  // The right-hand corners get rhw 0.25, four times farther than the left.
  const float nearRhw = 1.0f, farRhw = 0.25f;
  quad.corners[0].rhw = quad.corners[1].rhw = nearRhw;
  quad.corners[2].rhw = quad.corners[3].rhw = farRhw;
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, quad));
  for (std::uint32_t x = 0; x < 16; ++x) {
    const double f = (x + 0.5) / 16.0;  // screen fraction at the pixel's sample point
    // u is interpolated as u/w over 1/w. At pixel 8, f = 0.53125 and u = 0.1328/0.6016 ≈ 0.221,
    // which is texel 3, where affine interpolation would give texel 8. At pixel 15, u ≈ 0.886,
    // which is texel 14.
    const double u = (f * farRhw) / ((1 - f) * nearRhw + f * farRhw);
    const auto texel = static_cast<std::uint32_t>(std::floor(u * 16));
    EXPECT_EQ(ramp[texel], canvas.Get(x, 0)) << "pixel " << x;
  }
}

// Diffuse colour runs linearly across an affine quad; texels blend bilinearly when magnified.
TEST(Rasterizer, InterpolatesDiffuseColourAndFiltersTexelsLinearly) {
  Canvas canvas(16, 1, D3DFMT_X8R8G8B8, kBackground);
  States states;
  states.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG2;
  SoftRasterizer r;
  // The left corners are black and corners 2 and 3 on the right are white.
  Quad quad = PixelQuad(0, 0, 16, 1, 0xFF000000);
  quad.corners[2].color = quad.corners[3].color = 0xFFFFFFFF;
  ASSERT_EQ(S_OK, DrawFan(r, canvas, states, nullptr, quad));
  for (std::uint32_t x = 0; x < 16; ++x) {
    // Pixel x samples at (x+0.5)/16 of the width, so pixel 0 expects level 8 and pixel 15 expects
    // 247.
    const int level = static_cast<int>(std::lround(255.0 * (x + 0.5) / 16.0));
    ExpectNear(0xFF000000u | static_cast<std::uint32_t>(level) * 0x010101u, canvas.Get(x, 0), 1);
  }

  // Two texels, black and red, stretched over four pixels: sample points at -0.25, 0.25, 0.75, 1.25 texels.
  Canvas stretched(4, 1, D3DFMT_X8R8G8B8, kBackground);
  // Texel 0 is black and texel 1 is red.
  Texture texture(2, 1, {0xFF000000, 0xFFFF0000});
  // States are reset so the gradient's SELECTARG2 no longer applies.
  states = States();
  states.Filter(D3DTEXF_LINEAR);
  ASSERT_EQ(S_OK, DrawFan(r, stretched, states, &texture, PixelQuad(0, 0, 4, 1, 0xFFFFFFFF)));
  // Inner samples weight red by 0.25 and 0.75, giving 64 and 191. The end samples at -0.25 and
  // 1.25 must give the pure edge texels, not a mix with the texel at the other end.
  const int expectedRed[4] = {0, 64, 191, 255};
  for (std::uint32_t x = 0; x < 4; ++x) {
    ExpectNear(0xFF000000u | (static_cast<std::uint32_t>(expectedRed[x]) << 16), stretched.Get(x, 0), 1);
  }
}

TEST(Rasterizer, UsesTheMinFilterWhenTexelsOutnumberPixels) {
  // Four texels onto two pixels: each pixel samples halfway between two texels.
  Texture texture(4, 1, {0xFF000000, 0xFFFF0000, 0xFF000000, 0xFFFF0000});
  struct Case {
    DWORD mag, min;
    int red;
  };
  // Pixel 0's centre maps to texel coordinate 1.0, midway between the centres of black texel 0
  // (0.5) and red texel 1 (1.5). Linear min filtering gives 128, and point picks texel 1 (255).
  // Each case sets the mag filter to the other mode, so only the min filter can explain the
  // result.
  for (const Case c : {Case{D3DTEXF_POINT, D3DTEXF_LINEAR, 128}, Case{D3DTEXF_LINEAR, D3DTEXF_POINT, 255}}) {
    Canvas canvas(2, 1, D3DFMT_X8R8G8B8, kBackground);
    States states;
    states.stage[0][D3DTSS_MAGFILTER] = c.mag;
    states.stage[0][D3DTSS_MINFILTER] = c.min;
    SoftRasterizer r;
    ASSERT_EQ(S_OK, DrawFan(r, canvas, states, &texture, PixelQuad(0, 0, 2, 1, 0xFFFFFFFF)));
    ExpectNear(0xFF000000u | (static_cast<std::uint32_t>(c.red) << 16), canvas.Get(0, 0), 1);
  }
}

// ---- hostile geometry -----------------------------------------------------------------------
TEST(Rasterizer, ClipsFarVerticesAndSkipsTrianglesWithoutAPosition) {
  States states;
  states.stage[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG2;
  SoftRasterizer r;
  // A quad reaching far past the guard band still fills the whole target exactly once.
  Canvas huge(32, 16, D3DFMT_X8R8G8B8, kBackground);
  // Corners lie billions of pixels outside the 32x16 target, yet every pixel must come out green.
  ASSERT_EQ(S_OK, DrawFan(r, huge, states, nullptr, ScreenQuad(-3e9f, -1e7f, 5e8f, 2e9f, 0xFF00FF00)));
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) ASSERT_EQ(0xFF00FF00u, huge.Get(x, y)) << x << "," << y;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf}) {
    Canvas canvas(8, 8, D3DFMT_X8R8G8B8, kBackground);
    Quad quad = PixelQuad(0, 0, 8, 8, 0xFF00FF00);
    quad.corners[2].x = bad;  // both triangles use corner 2
    // A NaN or infinite corner must not fail the call; the affected triangles are simply not
    // drawn.
    EXPECT_EQ(S_OK, DrawFan(r, canvas, states, nullptr, quad));
    Quad badRhw = PixelQuad(0, 0, 8, 8, 0xFF00FF00);
    // Corner 0 is the hub of the fan, so both triangles use it.
    badRhw.corners[0].rhw = bad;
    EXPECT_EQ(S_OK, DrawFan(r, canvas, states, nullptr, badRhw));
    for (std::uint32_t y = 0; y < 8; ++y) {
      // Neither draw may write a single pixel.
      for (std::uint32_t x = 0; x < 8; ++x) ASSERT_EQ(kBackground, canvas.Get(x, y));
    }
  }
  // Entirely off screen, or texture coordinates that are not numbers: no crash, sane output.
  Canvas canvas(8, 8, D3DFMT_X8R8G8B8, kBackground);
  Texture texture(2, 2, NumberedTexels(4));
  // The quad lies wholly above and to the left of the target.
  EXPECT_EQ(S_OK, DrawFan(r, canvas, States(), &texture, ScreenQuad(-1e6f, -1e6f, -1e5f, -1e5f, 0xFFFFFFFF)));
  EXPECT_EQ(kBackground, canvas.Get(0, 0));
  // Only the return code is checked here; the pixels are not.
  EXPECT_EQ(S_OK, DrawFan(r, canvas, States(), &texture, ScreenQuad(0, 0, 8, 8, 0xFFFFFFFF, nan, -inf, inf, 1e30f)));
}

// ---- fast path against the reference ---------------------------------------------------------
std::uint32_t Pick(std::uint32_t& seed, std::uint32_t n) {
  // One step of a 32-bit linear congruential generator, wrapping through unsigned overflow. The
  // fixed starting seed makes all 300 scenes repeatable.
  seed = seed * 1664525u + 1013904223u;
  // Drops the low 8 bits, which cycle with short periods in a power-of-two generator, then reduces
  // the result to [0, n).
  return (seed >> 8) % n;
}

float Coordinate(std::uint32_t& seed, float range) {
  // Scales a 20-bit pick to [0, range) and shifts it down by range/4. Range 48 gives [-12, 36), so
  // vertices spill past the 37-pixel-wide canvas on both sides.
  return static_cast<float>(Pick(seed, 1u << 20)) / static_cast<float>(1u << 20) * range - range * 0.25f;
}

TEST(Rasterizer, FastPathMatchesTheReferenceBitForBit) {
  constexpr DWORD kOps[] = {D3DTOP_DISABLE, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_MODULATE};
  constexpr DWORD kArgs[] = {D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TEXTURE | 0x10, D3DTA_DIFFUSE | 0x20, 3};
  constexpr DWORD kAddress[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP};
  constexpr DWORD kBlends[] = {D3DBLEND_ZERO, D3DBLEND_ONE, 3, 4, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 7, 8, 9, 10};
  constexpr D3DFORMAT kTargets[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  // A 13x7 texture, neither side a power of two.
  std::vector<std::uint32_t> texels(13 * 7);
  std::uint32_t seed = 12345;
  // Two 16-bit picks make a full 32-bit texel, alpha included.
  for (std::uint32_t& t : texels) t = Pick(seed, 1u << 16) | (Pick(seed, 1u << 16) << 16);
  Texture texture(13, 7, texels);

  for (int scene = 0; scene < 300; ++scene) {
    States states;
    const bool spriteLike = scene % 2 == 0;  // half the scenes take the specialised kernel
    if (spriteLike) {
      states.Filter(D3DTEXF_LINEAR);
      if (Pick(seed, 2)) states.SourceOver();
    } else {
      states.stage[0][D3DTSS_COLOROP] = kOps[Pick(seed, 4)];
      states.stage[0][D3DTSS_ALPHAOP] = kOps[Pick(seed, 4)];
      states.stage[0][D3DTSS_COLORARG1] = kArgs[Pick(seed, 5)];
      states.stage[0][D3DTSS_COLORARG2] = kArgs[Pick(seed, 5)];
      states.stage[0][D3DTSS_ALPHAARG1] = kArgs[Pick(seed, 5)];
      states.stage[0][D3DTSS_ALPHAARG2] = kArgs[Pick(seed, 5)];
      // Values 0..2 cover D3DTEXF_NONE, POINT and LINEAR.
      states.stage[0][D3DTSS_MAGFILTER] = Pick(seed, 3);
      states.stage[0][D3DTSS_MINFILTER] = Pick(seed, 3);
      states.stage[0][D3DTSS_ADDRESSU] = kAddress[Pick(seed, 3)];
      states.stage[0][D3DTSS_ADDRESSV] = kAddress[Pick(seed, 3)];
      states.render[D3DRS_ALPHABLENDENABLE] = Pick(seed, 2);
      states.render[D3DRS_SRCBLEND] = kBlends[Pick(seed, 10)];
      states.render[D3DRS_DESTBLEND] = kBlends[Pick(seed, 10)];
      states.render[60] = Pick(seed, 1u << 16) * 0x10001u;
    }
    // The alpha test is randomised for both kinds of scene.
    states.render[D3DRS_ALPHATESTENABLE] = Pick(seed, 2);
    // Values 1..8 span D3DCMP_NEVER through D3DCMP_ALWAYS.
    states.render[D3DRS_ALPHAFUNC] = 1 + Pick(seed, 8);
    states.render[D3DRS_ALPHAREF] = Pick(seed, 256);
    const D3DFORMAT format = kTargets[Pick(seed, 4)];
    // Sprite-like scenes give all vertices one colour and rhw 1; other scenes choose each property
    // at random.
    const bool sameColor = spriteLike || Pick(seed, 2);
    const bool sameRhw = spriteLike || Pick(seed, 2);
    Vertex vertices[6];
    // Either opaque white or a random 32-bit colour.
    const D3DCOLOR shared = Pick(seed, 2) ? 0xFFFFFFFFu : (Pick(seed, 1u << 16) | (Pick(seed, 1u << 16) << 16));
    for (Vertex& v : vertices) {
      // x falls in [-12, 36) and y in [-10, 30). rhw is 1 or in [0.1, 2.1), and u and v fall in
      // [-0.75, 2.25) so that addressing modes matter.
      v = {Coordinate(seed, 48),
           Coordinate(seed, 40),
           0,
           sameRhw ? 1.0f : 0.1f + Coordinate(seed, 2) + 0.5f,
           sameColor ? shared : (Pick(seed, 1u << 16) | (Pick(seed, 1u << 16) << 16)),
           Coordinate(seed, 3),
           Coordinate(seed, 3)};
    }
    // Both canvases start with the same grey fill at odd dimensions.
    Canvas fast(37, 29, format, 0xFF808080), reference(37, 29, format, 0xFF808080);
    // Fresh rasterizers for each scene, so neither carries a decoded texture over from earlier
    // scenes.
    SoftRasterizer fastRasterizer, referenceRasterizer;
    referenceRasterizer.UseReferencePath(true);
    const D3DPRIMITIVETYPE type = Pick(seed, 2) ? D3DPT_TRIANGLEFAN : D3DPT_TRIANGLELIST;
    // A fan of 4 triangles and a list of 2 each consume exactly the six vertices.
    const UINT count = type == D3DPT_TRIANGLEFAN ? 4 : 2;
    ASSERT_EQ(S_OK, fastRasterizer.DrawPrimitiveUP(fast.surface, states.View(), &texture.texture, type, count, vertices,
                                                   sizeof(Vertex)));
    ASSERT_EQ(S_OK, referenceRasterizer.DrawPrimitiveUP(reference.surface, states.View(), &texture.texture, type, count,
                                                        vertices, sizeof(Vertex)));
    // Every byte must match, row padding included; the scene number identifies a failing case.
    ASSERT_EQ(reference.bytes, fast.bytes) << "scene " << scene;
  }
}

}  // namespace
