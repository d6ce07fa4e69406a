// Texture from file: format derivation, palettes and keys, level filling, pools, and release
// of every object on every way out; each checked on the texture's level contents.
#include "texload/texture_from_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "base/com_ptr.h"
#include "imageio/image_limits.h"
#include "platform/file/file_control.h"
#include "platform/softdevice/soft_config.h"
#include "tests/support/refusal_reason.h"
#include "tests/support/image_files.h"
#include "tests/support/soft_device.h"
#include "tests/support/test_paths.h"
#include "texload/convert_surface.h"

namespace {

// All ones leaves width, height or level count to the loader: in the demo test a 100 x 60 image
// becomes a 128 x 64 texture with 8 levels.
constexpr UINT kDefault = 0xFFFFFFFFu;
// Opaque pure green; the keyed and palette images paint their key texels in this colour.
constexpr D3DCOLOR kGreenKey = 0xFF00FF00u;

// The arguments of one load; the defaults are the sprite wrapper's call.
struct LoadArgs {
  UINT width = kDefault, height = kDefault, levels = kDefault;
  DWORD usage = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  pixel::FilterMode filter = pixel::FilterSelNone;
  pixel::FilterMode mipFilter = pixel::FilterDefault;
  D3DCOLOR colorKey = 0;
  PALETTEENTRY* palette = nullptr;
};

// Feeds the whole byte buffer to LoadTextureFromMemory with LoadArgs' fields in call order; the
// new texture lands in texture, and the image's facts in info when it is given.
HRESULT Load(IDirect3DDevice8* device, const Bytes& file, const LoadArgs& a, base::ComPtr<IDirect3DTexture8>& texture,
             imageio::ImageInfo* info = nullptr) {
  return texload::LoadTextureFromMemory(device, file.data(), static_cast<UINT>(file.size()), a.width, a.height,
                                        a.levels, a.usage, a.format, a.pool, a.filter, a.mipFilter, a.colorKey, info,
                                        a.palette, texture.Out());
}

// Keeps only red, green and blue, for comparing X8R8G8B8 texels without relying on their top byte.
std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Every channel of a within tolerance of b.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  // All four channels, alpha included.
  for (int shift : {0, 8, 16, 24}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  }
  return true;
}

std::uint32_t Pattern(int x, int y) {
  // Mixes x and y differently in each channel so shifted, flipped or swapped texels show up:
  // Pattern(5, 3) gives red (185 + 33) & 0xFF = 0xDA, green 159 = 0x9F and blue (5 ^ 3) * 5 = 30 =
  // 0x1E, so 0xDA9F1E with zero alpha.
  return static_cast<std::uint32_t>(((x * 37 + y * 11) & 0xFF) << 16 | ((y * 53) & 0xFF) << 8 | ((x ^ y) * 5 & 0xFF));
}

// Each texel of `lower` is the rounded average of the texels above it: 2 x 2, or 2 x 1 once
// the upper level is a single row (one step of rounding allowed).
void ExpectBoxHalving(const Level32& upper, const Level32& lower) {
  // Once the upper level is one row high, only that row is averaged: in a 128 x 64 chain the 1 x 1
  // level is the mean of the two texels of the 2 x 1 level.
  const UINT rows = std::min<UINT>(upper.height, 2);
  for (UINT y = 0; y < lower.height; ++y) {
    for (UINT x = 0; x < lower.width; ++x) {
      // Alpha is not compared; only red, green and blue.
      for (int shift : {0, 8, 16}) {
        int sum = 0;
        for (UINT dy = 0; dy < rows; ++dy) {
          sum += Channel(upper.at(2 * x, 2 * y + dy), shift) + Channel(upper.at(2 * x + 1, 2 * y + dy), shift);
        }
        // Compared with the exact mean, so a texel rounded up or down by one still passes.
        ASSERT_NEAR(Channel(lower.at(x, y), shift), sum / (2.0 * rows), 1.0) << "texel " << x << "," << y;
      }
    }
  }
}

// Each device's teardown resets the counters and injected faults for the next test.
class TextureFromFile : public testing::Test {
 protected:
  // Each test gets a new dx8-default device on a 64 x 64 window.
  TestDevice device_;
};

TEST_F(TextureFromFile, DemoCallPadsTheImageAndBoxFiltersEveryFurtherLevel) {
  const Bytes file = MakeBmp32(100, 60, Pattern);
  const unsigned creates = softdevice::CallCount(softdevice::Call::CreateTexture);
  imageio::ImageInfo info;
  base::ComPtr<IDirect3DTexture8> texture;
  // All defaults: no image filter, default pool, and size and level count left to the loader.
  ASSERT_EQ(Load(device_.get(), file, {}, texture, &info), S_OK);

  // info describes the file as read, not the texture made from it.
  EXPECT_EQ(info.width, 100u);
  EXPECT_EQ(info.height, 60u);
  EXPECT_EQ(info.mipLevels, 1u);
  EXPECT_EQ(info.format, D3DFMT_X8R8G8B8);
  ASSERT_EQ(texture->GetLevelCount(), 8u);  // 128 x 64 down to 1 x 1
  // A default-pool texture is filled through a second, system-memory texture and then copied
  // across once with UpdateTexture.
  EXPECT_EQ(softdevice::CallCount(softdevice::Call::CreateTexture), creates + 2) << "texture and its twin";
  EXPECT_EQ(softdevice::CallCount(softdevice::Call::UpdateTexture), 1u);

  const Level32 top = ReadLevel32(texture.Get(), 0);
  ASSERT_EQ(top.format, D3DFMT_X8R8G8B8);
  ASSERT_EQ(top.width, 128u);
  ASSERT_EQ(top.height, 64u);
  for (UINT y = 0; y < 64; ++y) {
    for (UINT x = 0; x < 128; ++x) {
      // With no image filter the image sits unscaled at the top-left, and the padding beyond 100 x
      // 60 is black.
      const std::uint32_t expected = (x < 100 && y < 60) ? Pattern(static_cast<int>(x), static_cast<int>(y)) : 0;
      ASSERT_EQ(Rgb(top.at(x, y)), expected) << x << "," << y;
    }
  }
  Level32 upper = top;
  // Each level must halve the width of the one above and box-average its texels.
  for (UINT level = 1; level < 8; ++level) {
    const Level32 lower = ReadLevel32(texture.Get(), level);
    ASSERT_EQ(lower.width, upper.width / 2);
    ExpectBoxHalving(upper, lower);
    upper = lower;
  }
}

TEST_F(TextureFromFile, ColourKeyTurnsMatchingPixelsTransparentInAnAlphaFormat) {
  // Every texel with x + y divisible by 5 is pure green; the rest get bit 0x010000 set in red, so
  // none of them can equal the key by accident.
  const auto keyed = [](int x, int y) { return (x + y) % 5 == 0 ? 0x00FF00u : Pattern(x, y) | 0x010000u; };
  LoadArgs args;
  args.colorKey = kGreenKey;
  base::ComPtr<IDirect3DTexture8> texture;
  ASSERT_EQ(Load(device_.get(), MakeBmp32(16, 16, keyed), args, texture), S_OK);
  const Level32 top = ReadLevel32(texture.Get(), 0);
  // The colour key forces a format with alpha although the source has none.
  ASSERT_EQ(top.format, D3DFMT_A8R8G8B8);
  for (UINT y = 0; y < 16; ++y) {
    for (UINT x = 0; x < 16; ++x) {
      const bool isKey = (x + y) % 5 == 0;
      // Key texels become all zero, colour included; every other texel is its source colour made
      // opaque.
      ASSERT_EQ(top.at(x, y), isKey ? 0u : 0xFF000000u | keyed(static_cast<int>(x), static_cast<int>(y)))
          << x << "," << y;
    }
  }
}

// Red, green and blue at indices 0, 1 and 2; Stripes picks (x + y) % 3, so texel (1, 0) is green.
const std::vector<std::uint32_t> kRgbPalette{0xFF0000u, 0x00FF00u, 0x0000FFu};
std::uint8_t Stripes(int x, int y) { return static_cast<std::uint8_t>((x + y) % 3); }

struct PaletteCase {
  const char* name;
  D3DCOLOR colorKey;
  // Whether the caller passes an array to receive the palette.
  bool palettePlace;
  D3DFORMAT expectedFormat;
};
std::ostream& operator<<(std::ostream& out, const PaletteCase& c) { return out << c.name; }

class PalettizedImage : public TextureFromFile, public testing::WithParamInterface<PaletteCase> {};

// The key clears matching palette entries; the conversions then run without it.
TEST_P(PalettizedImage, KeyClearsPaletteEntriesAndTheFormatFollowsThePalette) {
  const PaletteCase& c = GetParam();
  PALETTEENTRY palette[256];
  LoadArgs args;
  args.colorKey = c.colorKey;
  args.palette = c.palettePlace ? palette : nullptr;
  args.pool = D3DPOOL_MANAGED;
  imageio::ImageInfo info;
  base::ComPtr<IDirect3DTexture8> texture;
  ASSERT_EQ(Load(device_.get(), MakeBmp8(8, 8, kRgbPalette, Stripes), args, texture, &info), S_OK);
  // The image still reports its own palettized format, whatever the texture became.
  EXPECT_EQ(info.format, D3DFMT_P8);

  // Only the green key clears an entry; 0xFF123456 matches none of the three colours, so that case
  // keeps an opaque palette and X8R8G8B8.
  const bool greenCleared = c.colorKey == kGreenKey;
  const Level32 top = ReadLevel32(texture.Get(), 0);
  EXPECT_EQ(top.format, c.expectedFormat);
  // The expected texel for each palette index; the cleared green entry reads as 0 in every
  // channel.
  const std::uint32_t expected[3] = {0xFFFF0000u, greenCleared ? 0u : 0xFF00FF00u, 0xFF0000FFu};
  for (UINT y = 0; y < 8; ++y) {
    for (UINT x = 0; x < 8; ++x) {
      const std::uint32_t want = expected[Stripes(static_cast<int>(x), static_cast<int>(y))];
      const std::uint32_t got = top.at(x, y);
      // X8R8G8B8 texels are compared on colour only, alpha formats on the whole value.
      ASSERT_EQ(c.expectedFormat == D3DFMT_X8R8G8B8 ? Rgb(got) : got,
                c.expectedFormat == D3DFMT_X8R8G8B8 ? Rgb(want) : want)
          << x << "," << y;
    }
  }
  if (c.palettePlace) {
    EXPECT_EQ(palette[0].peRed, 0xFF);
    // peFlags carries the entry's alpha: 0xFF while opaque, 0 once the key clears it.
    EXPECT_EQ(palette[1].peFlags, greenCleared ? 0 : 0xFF);
    EXPECT_EQ(palette[1].peGreen, greenCleared ? 0 : 0xFF);
    EXPECT_EQ(palette[200].peFlags, 0xFF);  // entries the file does not define: opaque white
    EXPECT_EQ(palette[200].peRed, 0xFF);
  }
}

// The test device takes no palettized textures, so a P8 request settles on A8R8G8B8.
INSTANTIATE_TEST_SUITE_P(Cases, PalettizedImage,
                         testing::Values(PaletteCase{"opaque_no_palette_place", 0, false, D3DFMT_X8R8G8B8},
                                         PaletteCase{"key_with_palette_place", kGreenKey, true, D3DFMT_A8R8G8B8},
                                         PaletteCase{"key_no_palette_place", kGreenKey, false, D3DFMT_A8R8G8B8},
                                         PaletteCase{"key_matching_no_entry", 0xFF123456u, false, D3DFMT_X8R8G8B8}),
                         [](const testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

TEST_F(TextureFromFile, ExplicitP8ForAnImageWithoutPaletteBecomesX8R8G8B8) {
  LoadArgs args;
  // Asks for P8 although the BMP is 32-bit, so there is no palette to keep.
  args.format = D3DFMT_P8;
  args.pool = D3DPOOL_MANAGED;
  base::ComPtr<IDirect3DTexture8> texture;
  ASSERT_EQ(Load(device_.get(), MakeBmp32(8, 8, Pattern), args, texture), S_OK);
  const Level32 top = ReadLevel32(texture.Get(), 0);
  EXPECT_EQ(top.format, D3DFMT_X8R8G8B8);
  // A single sample, 0xDA9F1E, shows the pixels came through unchanged.
  EXPECT_EQ(Rgb(top.at(5, 3)), Pattern(5, 3));
}

constexpr std::uint32_t kLevelColours[] = {0xFF112233u, 0xFF445566u, 0xFF778899u};
// Position is ignored: each DDS level is one flat colour, so every texture level shows which file
// level it came from.
std::uint32_t LevelColour(int level, int, int) { return kLevelColours[level]; }

struct DdsCase {
  const char* name;
  UINT levelsRequested;
  pixel::FilterMode mipFilter;
  std::vector<std::uint32_t> expected;  // the colour of every texture level
};
std::ostream& operator<<(std::ostream& out, const DdsCase& c) { return out << c.name; }

class DdsWithMips : public TextureFromFile, public testing::WithParamInterface<DdsCase> {};

// The 16 x 16 file holds three levels, 16, 8 and 4 wide. A full chain needs five, 16 down to 1;
// levels 3 and 4 are made from level 2, and since that level is flat they repeat its colour.
// Asking for 2 levels keeps only the first two file levels, and asking for 4 with point filtering
// makes just one more.
TEST_P(DdsWithMips, FileLevelsComeFirstAndOnlyTheRestAreMade) {
  const DdsCase& c = GetParam();
  LoadArgs args;
  args.levels = c.levelsRequested;
  args.mipFilter = c.mipFilter;
  imageio::ImageInfo info;
  base::ComPtr<IDirect3DTexture8> texture;
  ASSERT_EQ(Load(device_.get(), MakeDdsArgb(16, 16, 3, LevelColour), args, texture, &info), S_OK);
  // info reports the file's three levels whatever the texture asked for.
  EXPECT_EQ(info.mipLevels, 3u);
  ASSERT_EQ(texture->GetLevelCount(), c.expected.size());
  for (UINT level = 0; level < c.expected.size(); ++level) {
    const Level32 pixels = ReadLevel32(texture.Get(), level);
    // The file's A8R8G8B8 holds for every level, the made ones included.
    EXPECT_EQ(pixels.format, D3DFMT_A8R8G8B8);
    for (std::uint32_t texel : pixels.texels) ASSERT_EQ(texel, c.expected[level]) << "level " << level;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DdsWithMips,
    testing::Values(DdsCase{"full_chain",
                            kDefault,
                            pixel::FilterDefault,
                            {kLevelColours[0], kLevelColours[1], kLevelColours[2], kLevelColours[2], kLevelColours[2]}},
                    DdsCase{"fewer_texture_levels", 2, pixel::FilterDefault, {kLevelColours[0], kLevelColours[1]}},
                    DdsCase{"point_mips",
                            4,
                            pixel::FilterSelPoint,
                            {kLevelColours[0], kLevelColours[1], kLevelColours[2], kLevelColours[2]}}),
    [](const testing::TestParamInfo<DdsCase>& info) { return std::string(info.param.name); });

// Linear image filter with a tent mip filter: every further level is resampled straight
// from the last image level rather than from the level above it.
TEST_F(TextureFromFile, LinearAndTentResampleEachLevelFromTheImage) {
  constexpr int kSize = 32;
  const Bytes file = MakeBmp32(kSize, kSize, Pattern);
  LoadArgs args;
  args.filter = pixel::FilterSelLinear;
  args.mipFilter = pixel::FilterSelTent;
  args.pool = D3DPOOL_MANAGED;
  base::ComPtr<IDirect3DTexture8> texture;
  ASSERT_EQ(Load(device_.get(), file, args, texture), S_OK);
  // 32 down to 1 is six levels.
  ASSERT_EQ(texture->GetLevelCount(), 6u);

  const std::uint8_t* pixels = file.data() + 54;  // the BMP's top-down X8R8G8B8 rows
  const RECT whole{0, 0, kSize, kSize};
  base::ComPtr<IDirect3DTexture8> reference;
  // The reference has the same size, format and level count; its further levels are filled below
  // straight from the image with the tent filter.
  ASSERT_EQ(device_.get()->CreateTexture(kSize, kSize, 6, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, reference.Out()), S_OK);
  // Only the further levels are compared; level 0 of the reference is never filled.
  for (UINT level = 1; level < 6; ++level) {
    base::ComPtr<IDirect3DSurface8> surface;
    ASSERT_EQ(reference->GetSurfaceLevel(level, surface.Out()), S_OK);
    // Source pitch is kSize * 4 = 128 bytes for the 32 texels of a row, and the whole image is the
    // source rectangle.
    ASSERT_EQ(texload::ConvertSurface(surface.Get(), nullptr, nullptr, pixels, D3DFMT_X8R8G8B8, kSize * 4, nullptr,
                                      &whole, pixel::FilterSelTent, 0),
              S_OK);
    // Exact equality: a level resampled from the level above rather than from the image would
    // differ.
    EXPECT_EQ(ReadLevel32(texture.Get(), level).texels, ReadLevel32(reference.Get(), level).texels)
        << "level " << level;
  }
}

TEST_F(TextureFromFile, ManagedPoolIsFilledDirectlyWithoutATwin) {
  // Managed textures are filled in place: one creation and no UpdateTexture, against two creations
  // and one copy in the default pool. The UpdateTexture count can be checked as an absolute 0
  // because the previous device's teardown reset the counters.
  const unsigned creates = softdevice::CallCount(softdevice::Call::CreateTexture);
  LoadArgs args;
  args.pool = D3DPOOL_MANAGED;
  base::ComPtr<IDirect3DTexture8> texture;
  ASSERT_EQ(Load(device_.get(), MakeBmp32(8, 8, Pattern), args, texture), S_OK);
  EXPECT_EQ(softdevice::CallCount(softdevice::Call::CreateTexture), creates + 1);
  EXPECT_EQ(softdevice::CallCount(softdevice::Call::UpdateTexture), 0u);
  EXPECT_EQ(Rgb(ReadLevel32(texture.Get(), 0).at(7, 7)), Pattern(7, 7));
}

TEST_F(TextureFromFile, TheTexturesLevelsAreHeldToTheMemoryLimit) {
  // 8 x 8 A8R8G8B8 with every level: 256 + 64 + 16 + 4 bytes; the decoded image takes 256.
  LoadArgs args;
  args.format = D3DFMT_A8R8G8B8;
  args.pool = D3DPOOL_MANAGED;
  imageio::ImageLimits limits = imageio::kDefaultImageLimits;
  // The texture's 340 bytes fit a limit of exactly 340, so a total at the limit is accepted and
  // 339 is refused.
  limits.maxMemory = 340;
  imageio::SetImageLimits(limits);
  base::ComPtr<IDirect3DTexture8> fits, tooLarge;
  EXPECT_EQ(Load(device_.get(), MakeBmp32(8, 8, Pattern), args, fits), S_OK);
  limits.maxMemory = 339;
  imageio::SetImageLimits(limits);
  const unsigned creates = softdevice::CallCount(softdevice::Call::CreateTexture);
  EXPECT_EQ(Load(device_.get(), MakeBmp32(8, 8, Pattern), args, tooLarge), E_OUTOFMEMORY);
  EXPECT_EQ(LastReason(),
            OverLimit("a texture of 8 x 8 A8R8G8B8 with 4 level(s) takes 340 bytes, above the memory limit of 339"));
  EXPECT_EQ(softdevice::CallCount(softdevice::Call::CreateTexture), creates) << "refused before it is created";
  // Only EXPECT checks come before this, so the default limits are always restored for later
  // tests.
  imageio::SetImageLimits(imageio::kDefaultImageLimits);
}

TEST_F(TextureFromFile, SmallerRequestedSizeResamplesTheImage) {
  // Left half red, right half blue.
  const auto halves = [](int x, int) { return x < 64 ? 0xFF0000u : 0x0000FFu; };
  LoadArgs args;
  args.width = 64;
  args.height = 32;
  args.levels = 1;
  args.filter = pixel::FilterDefault;
  base::ComPtr<IDirect3DTexture8> texture;
  // Scaling 128 x 64 down to 64 x 32 halves each axis, so texel x = 4 comes from around source x =
  // 8 (red) and x = 59 from around x = 118 (blue).
  ASSERT_EQ(Load(device_.get(), MakeBmp32(128, 64, halves), args, texture), S_OK);
  const Level32 top = ReadLevel32(texture.Get(), 0);
  ASSERT_EQ(top.width, 64u);
  ASSERT_EQ(top.height, 32u);
  EXPECT_TRUE(Near(Rgb(top.at(4, 16)), 0xFF0000u, 2));
  EXPECT_TRUE(Near(Rgb(top.at(59, 16)), 0x0000FFu, 2)) << "a crop would show only the red half";
}

TEST_F(TextureFromFile, LoadsTheDemoLogo) {
  imageio::ImageInfo info;
  base::ComPtr<IDirect3DTexture8> texture;
  // The logo is read from the assets folder of the source tree.
  ASSERT_EQ(texload::LoadTextureFromFile(device_.get(), (SourceFolder() + "/assets/logo.jpg").c_str(), kDefault, kDefault,
                                         kDefault, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, pixel::FilterSelNone,
                                         pixel::FilterDefault, 0, &info, nullptr, texture.Out()),
            S_OK);
  EXPECT_EQ(info.width, 256u);
  EXPECT_EQ(info.height, 256u);
  EXPECT_EQ(info.format, D3DFMT_X8R8G8B8);
  // A 256 x 256 texture gets the full chain, 256 down to 1, so 9 levels.
  EXPECT_EQ(texture->GetLevelCount(), 9u);
  const Level32 top = ReadLevel32(texture.Get(), 0);
  // JPEG is lossy, so the markers are matched within 12 per channel.
  EXPECT_TRUE(Near(Rgb(top.at(48, 48)), 0xDC1E1Eu, 12)) << std::hex << top.at(48, 48);      // red marker
  EXPECT_TRUE(Near(Rgb(top.at(208, 208)), 0xF0DC28u, 12)) << std::hex << top.at(208, 208);  // yellow marker
}

TEST_F(TextureFromFile, BadArgumentsAreRefusedBeforeAnythingIsRead) {
  const Bytes file = MakeBmp32(4, 4, Pattern);
  const UINT size = static_cast<UINT>(file.size());
  IDirect3DTexture8* texture = nullptr;
  // A reason left over from an earlier call must not pass for the argument error's.
  const auto load = [&](IDirect3DDevice8* device, const void* data, UINT bytes, IDirect3DTexture8** out) {
    base::Fail(E_FAIL, base::FailureKind::BadData, "PNG: left over from an earlier call");
    return texload::LoadTextureFromMemory(device, data, bytes, kDefault, kDefault, kDefault, 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_DEFAULT, pixel::FilterSelNone, pixel::FilterDefault, 0, nullptr,
                                          nullptr, out);
  };
  // A null device, null data, zero size and null output are each refused with D3DERR_INVALIDCALL,
  // and the seeded reason is cleared every time.
  EXPECT_EQ(load(nullptr, file.data(), size, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(LastReason(), kNoReason);
  EXPECT_EQ(load(device_.get(), nullptr, size, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(LastReason(), kNoReason);
  EXPECT_EQ(load(device_.get(), file.data(), 0, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(LastReason(), kNoReason);
  EXPECT_EQ(load(device_.get(), file.data(), size, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(LastReason(), kNoReason);
  // No refused call writes to the output pointer.
  EXPECT_EQ(texture, nullptr);
}

// Every way out, success included, leaves no device object behind but the one handed over, and
// names its reason.
struct ReleaseCase {
  const char* name;
  HRESULT expected;
  Reason reason;
  void (*prepare)();  // injects the failure, if any
  Bytes (*file)();    // null: a file name that does not exist
  // Only no_format asks for a specific format, V8U8.
  D3DFORMAT format = D3DFMT_UNKNOWN;
};
std::ostream& operator<<(std::ostream& out, const ReleaseCase& c) { return out << c.name; }

// 20 x 12 pads to 32 x 16, with levels 32, 16, 8, 4, 2 and 1: the six named in the failure
// reasons.
Bytes GoodFile() { return MakeBmp32(20, 12, Pattern); }
// Opens, but the mapping fails, as in the mapped-file test.
Bytes EmptyFile() { return {}; }
// Readable bytes that no decoder recognises.
Bytes TextFile() {
  const std::string text = "not an image, just words\n";
  return Bytes(text.begin(), text.end());
}
void NoFault() {}
// Fails LockRect with E_FAIL; first_lock_fails expects the fault on level 0.
void FailLock() { softdevice::InjectFault(softdevice::Fault::LockRect, {E_FAIL}); }
// With the extra value the fault lands on a later lock: the expected reason names the levels below
// level 0.
void FailLaterLock() { softdevice::InjectFault(softdevice::Fault::LockRect, {E_FAIL, 2}); }
void FailCreate() { softdevice::InjectFault(softdevice::Fault::CreateTexture, {D3DERR_OUTOFVIDEOMEMORY}); }
// With the extra value the creation fault reaches the system-memory copy rather than the texture,
// as the expected reason shows.
void FailTwin() { softdevice::InjectFault(softdevice::Fault::CreateTexture, {E_OUTOFMEMORY, 1}); }
void FailUpdate() { softdevice::InjectFault(softdevice::Fault::UpdateTexture, {D3DERR_INVALIDCALL}); }

class ReleaseOnEveryWayOut : public TextureFromFile, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseOnEveryWayOut, LeavesOnlyTheHandedOverTexture) {
  const ReleaseCase& c = GetParam();
  // With no file function the case loads a path that was never written.
  const std::string path = c.file ? WriteTempFile("release_case.bin", c.file()) : TempPath("missing_logo.jpg");
  // Counted before the fault is injected, so any object the load leaves behind raises the count at
  // the end.
  const long live = softdevice::LiveObjects();
  c.prepare();
  IDirect3DTexture8* texture = nullptr;
  // The default pool makes the load go through the system-memory copy and UpdateTexture, which the
  // twin and update cases rely on.
  EXPECT_EQ(texload::LoadTextureFromFile(device_.get(), path.c_str(), kDefault, kDefault, kDefault, 0, c.format,
                                         D3DPOOL_DEFAULT, pixel::FilterSelNone, pixel::FilterDefault, 0, nullptr,
                                         nullptr, &texture),
            c.expected);
  EXPECT_EQ(LastReason(), c.reason);
  // A texture is handed over on success only.
  EXPECT_EQ(texture != nullptr, c.expected == S_OK);
  // Released before counting, so success too must come back to the starting count.
  if (texture) texture->Release();
  EXPECT_EQ(softdevice::LiveObjects(), live);
  EXPECT_EQ(platformfile::OpenHandles(), 0) << "the file stays open";
  EXPECT_EQ(platformfile::MappedViews(), 0);
}

// Each failing case stops the load at a different step: opening, mapping, decoding, choosing a
// format, locking, creating the texture or its copy, and copying.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseOnEveryWayOut,
    testing::Values(
        ReleaseCase{"success", S_OK, kNoReason, NoFault, GoodFile},
        ReleaseCase{"missing_file", MakeResult(0x80070002u), Io("cannot open the file for reading"), NoFault, nullptr},
        ReleaseCase{"empty_file", HRESULT_FROM_WIN32(ERROR_FILE_INVALID), BadData("cannot map the file into memory"),
                    NoFault, EmptyFile},
        ReleaseCase{"invalid_data", imageio::LOADERR_INVALIDDATA, BadData("not a recognised image format"), NoFault,
                    TextFile},
        ReleaseCase{"no_format", D3DERR_NOTAVAILABLE,
                    Unsupported("the device has no texture format that can stand in for V8U8"), NoFault, GoodFile,
                    D3DFMT_V8U8},
        ReleaseCase{"first_lock_fails", E_FAIL,
                    Unsupported("level 0 of the X8R8G8B8 texture cannot be made from X8R8G8B8 pixels"), FailLock,
                    GoodFile},
        ReleaseCase{"mip_lock_fails", E_FAIL,
                    Unsupported("the levels below level 0 of the X8R8G8B8 texture cannot be made from it"),
                    FailLaterLock, GoodFile},
        ReleaseCase{"creation_fails", D3DERR_OUTOFVIDEOMEMORY,
                    OutOfMemory("the device cannot create a texture of 32 x 16 X8R8G8B8 with 6 level(s)"), FailCreate,
                    GoodFile},
        ReleaseCase{"twin_creation_fails", E_OUTOFMEMORY,
                    OutOfMemory("the device cannot create the system-memory copy of 32 x 16 X8R8G8B8 with 6 level(s)"),
                    FailTwin, GoodFile},
        ReleaseCase{"update_fails", D3DERR_INVALIDCALL,
                    Unsupported("the device cannot copy the filled levels into the texture"), FailUpdate, GoodFile}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

}  // namespace
