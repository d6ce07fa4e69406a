// Mip filling from texture levels, and surface-to-surface conversion with its rectangle rules.
#include "texload/fill_mip_levels.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/com_ptr.h"
#include "platform/softdevice/soft_config.h"
#include "tests/support/soft_device.h"
#include "texload/surface_from_surface.h"

namespace {

// Hashes x and y into the low 24 bits and always sets alpha to 0xFF. Every texel, and any filtered
// mix of them, is therefore nonzero.
std::uint32_t Noise(UINT x, UINT y) {
  std::uint32_t v = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
  v ^= v >> 13;
  return 0xFF000000u | (v * 0xC2B2AE3Du & 0xFFFFFFu);
}

// A managed A8R8G8B8 texture whose level 0 holds Noise.
base::ComPtr<IDirect3DTexture8> NoiseTexture(IDirect3DDevice8* device, UINT size, UINT levels) {
  // Only level 0 is written; the other levels are left as the device created them.
  base::ComPtr<IDirect3DTexture8> texture;
  EXPECT_EQ(device->CreateTexture(size, size, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Out()), S_OK);
  base::ComPtr<IDirect3DSurface8> top;
  EXPECT_EQ(texture->GetSurfaceLevel(0, top.Out()), S_OK);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(top->LockRect(&locked, nullptr, 0), S_OK);
  for (UINT y = 0; y < size; ++y) {
    // Rows are addressed by Pitch, which can be larger than size * 4.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (UINT x = 0; x < size; ++x) row[x] = Noise(x, y);
  }
  top->UnlockRect();
  return texture;
}

base::ComPtr<IDirect3DSurface8> LevelOf(IDirect3DTexture8* texture, UINT level) {
  base::ComPtr<IDirect3DSurface8> surface;
  EXPECT_EQ(texture->GetSurfaceLevel(level, surface.Out()), S_OK);
  return surface;
}

// One filter setting for FillMipLevels, together with the filter and source level that a direct
// conversion must use to build the same levels.
struct MipCase {
  const char* name;
  pixel::FilterMode filter;
  pixel::FilterMode meaning;  // the filter the levels are made with
  bool chained;               // each level from the one above; otherwise each from the source level
};
std::ostream& operator<<(std::ostream& out, const MipCase& c) { return out << c.name; }

class FillMipLevelsByFilter : public testing::TestWithParam<MipCase> {
 protected:
  TestDevice device_;
};

TEST_P(FillMipLevelsByFilter, MakesEachLevelFromTheRightSource) {
  const MipCase& c = GetParam();
  constexpr UINT kSize = 32, kLevels = 6;
  auto texture = NoiseTexture(device_.get(), kSize, kLevels);
  auto reference = NoiseTexture(device_.get(), kSize, kLevels);
  // Null palette, source level 0: every level below the top is filled.
  ASSERT_EQ(texload::FillMipLevels(texture.Get(), nullptr, 0, c.filter), S_OK);
  for (UINT level = 1; level < kLevels; ++level) {
    // Chained: each level comes from the one above, so level 3 comes from 2. Otherwise each comes
    // from level 0, so level 3 is made from the full 32 x 32 straight down to 4 x 4.
    const UINT from = c.chained ? level - 1 : 0;
    // Levels are built in increasing order, so in the chained case the reference's level - 1 was
    // itself rebuilt on the previous pass, not left as created.
    ASSERT_EQ(texload::ConvertSurfaceFromSurface(LevelOf(reference.Get(), level).Get(), nullptr, nullptr,
                                                 LevelOf(reference.Get(), from).Get(), nullptr, nullptr, c.meaning, 0),
              S_OK);
    EXPECT_EQ(ReadLevel32(texture.Get(), level).texels, ReadLevel32(reference.Get(), level).texels)
        << "level " << level;
  }
}

// Box and point build each level from the one above, while linear and tent build from level 0. The
// default must behave exactly like box.
INSTANTIATE_TEST_SUITE_P(Filters, FillMipLevelsByFilter,
                         testing::Values(MipCase{"box", pixel::FilterSelBox, pixel::FilterSelBox, true},
                                         MipCase{"point", pixel::FilterSelPoint, pixel::FilterSelPoint, true},
                                         MipCase{"linear", pixel::FilterSelLinear, pixel::FilterSelLinear, false},
                                         MipCase{"tent", pixel::FilterSelTent, pixel::FilterSelTent, false},
                                         MipCase{"default_is_box", pixel::FilterDefault, pixel::FilterSelBox, true}),
                         [](const testing::TestParamInfo<MipCase>& info) { return std::string(info.param.name); });

// An 8 x 8 texture with 4 levels: 8, 4, 2 and 1.
TEST(FillMipLevels, StartsBelowTheSourceLevelAndRefusesOneOutsideTheTexture) {
  TestDevice device;
  auto texture = NoiseTexture(device.get(), 8, 4);
  EXPECT_EQ(texload::FillMipLevels(nullptr, nullptr, 0, pixel::FilterSelBox), D3DERR_INVALIDCALL);
  // Source level 4 is one past the last level.
  EXPECT_EQ(texload::FillMipLevels(texture.Get(), nullptr, 4, pixel::FilterSelBox), D3DERR_INVALIDCALL);
  ASSERT_EQ(texload::FillMipLevels(texture.Get(), nullptr, 0xFFFFFFFFu, pixel::FilterSelBox), S_OK);  // from level 0
  // Level 1 must now hold filtered noise. Any mix of full-alpha texels keeps alpha 0xFF, so a
  // filled texel cannot be 0.
  EXPECT_NE(ReadLevel32(texture.Get(), 1).at(0, 0), 0u);
  // The last level has nothing below it.
  EXPECT_EQ(texload::FillMipLevels(texture.Get(), nullptr, 3, pixel::FilterSelBox), S_OK);
}

// A 4 x 4 window at (2,3) of the 8 x 8 noise goes into a 4 x 4 target. No destination rectangle is
// given and the sizes match, so texel (x,y) must equal Noise(x + 2, y + 3).
TEST(ConvertSurfaceFromSurface, CopiesASubRectangleOfTheSource) {
  TestDevice device;
  auto source = NoiseTexture(device.get(), 8, 1);
  base::ComPtr<IDirect3DTexture8> target;
  ASSERT_EQ(device.get()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, target.Out()), S_OK);
  const RECT inner{2, 3, 6, 7};
  ASSERT_EQ(
      texload::ConvertSurfaceFromSurface(LevelOf(target.Get(), 0).Get(), nullptr, nullptr,
                                         LevelOf(source.Get(), 0).Get(), nullptr, &inner, pixel::FilterSelNone, 0),
      S_OK);
  const Level32 copied = ReadLevel32(target.Get(), 0);
  for (UINT y = 0; y < 4; ++y) {
    for (UINT x = 0; x < 4; ++x) ASSERT_EQ(copied.at(x, y), Noise(x + 2, y + 3)) << x << "," << y;
  }
}

struct RectCase {
  const char* name;
  RECT rect;
};
std::ostream& operator<<(std::ostream& out, const RectCase& c) { return out << c.name; }

class SourceRectangleOutside : public testing::TestWithParam<RectCase> {};

TEST_P(SourceRectangleOutside, IsAnInvalidCall) {
  TestDevice device;
  auto source = NoiseTexture(device.get(), 8, 1);
  auto target = NoiseTexture(device.get(), 8, 1);
  const RECT rect = GetParam().rect;
  EXPECT_EQ(texload::ConvertSurfaceFromSurface(LevelOf(target.Get(), 0).Get(), nullptr, nullptr,
                                               LevelOf(source.Get(), 0).Get(), nullptr, &rect, pixel::FilterSelNone, 0),
            D3DERR_INVALIDCALL);
}

// Each rectangle either reaches outside the 8 x 8 source or has its left or top beyond its right
// or bottom.
INSTANTIATE_TEST_SUITE_P(Cases, SourceRectangleOutside,
                         testing::Values(RectCase{"negative_left", {-1, 0, 4, 4}},
                                         RectCase{"negative_top", {0, -1, 4, 4}},
                                         RectCase{"right_beyond", {0, 0, 9, 4}},
                                         RectCase{"bottom_beyond", {0, 0, 4, 9}}, RectCase{"inverted_x", {5, 0, 4, 4}},
                                         RectCase{"inverted_y", {0, 5, 4, 4}}),
                         [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST(ConvertSurfaceFromSurface, MissingSurfaceOrFailedLockIsReturnedAndNothingStaysLocked) {
  TestDevice device;
  auto source = NoiseTexture(device.get(), 4, 1);
  auto target = NoiseTexture(device.get(), 4, 1);
  auto src = LevelOf(source.Get(), 0);
  auto dst = LevelOf(target.Get(), 0);
  // A null destination and a null source each fail on their own.
  EXPECT_EQ(texload::ConvertSurfaceFromSurface(nullptr, nullptr, nullptr, src.Get(), nullptr, nullptr,
                                               pixel::FilterSelNone, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texload::ConvertSurfaceFromSurface(dst.Get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                               pixel::FilterSelNone, 0),
            D3DERR_INVALIDCALL);
  // The injected lock failure's code must be the call's result. After Reset, locking the source
  // again shows the failed conversion did not leave it locked.
  softdevice::InjectFault(softdevice::Fault::LockRect, {E_OUTOFMEMORY, 1});  // the destination's lock
  EXPECT_EQ(texload::ConvertSurfaceFromSurface(dst.Get(), nullptr, nullptr, src.Get(), nullptr, nullptr,
                                               pixel::FilterSelNone, 0),
            E_OUTOFMEMORY);
  softdevice::Reset();
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(src->LockRect(&locked, nullptr, 0), S_OK) << "the source was left locked";
  src->UnlockRect();
}

}  // namespace
