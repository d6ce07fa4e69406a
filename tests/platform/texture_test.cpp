// Textures of the software device: layouts of every format, pools, levels, locks, updates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pixel/format_table.h"
#include "platform/softdevice/soft_texture.h"
#include "tests/support/soft_device.h"

namespace {


// ---- layout of one surface -----------------------------------------------------------------
struct LayoutCase {
  // The format and size to create, then the row pitch in bytes and the total size the single level
  // must report.
  D3DFORMAT format;
  UINT width, height;
  INT pitch;
  UINT size;
};

class TextureLayoutTest : public DeviceTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TextureLayoutTest, LockedPitchAndSizeFollowTheFormat) {
  const LayoutCase& c = GetParam();
  IDirect3DTexture8* texture = nullptr;
  // Created in the system-memory pool so that the level can be locked.
  ASSERT_EQ(device_->CreateTexture(c.width, c.height, 1, 0, c.format, D3DPOOL_SYSTEMMEM, &texture), S_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
  // For D3DFMT_A8R8G8B8 at 3 by 2 the size is 3 * 4 = 12 bytes a row times 2 rows = 24.
  EXPECT_EQ(desc.Size, c.size);
  EXPECT_EQ(desc.Width, c.width);
  EXPECT_EQ(desc.Height, c.height);
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), S_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), S_OK);
  EXPECT_EQ(locked.Pitch, c.pitch);
  std::memset(locked.pBits, 0xAB, c.size);  // the whole surface is writable (ASan checks the extent)
  EXPECT_EQ(surface->UnlockRect(), S_OK);
  surface->Release();
  texture->Release();
}

// R8G8B8 needs 9 bytes for 3 pixels, padded to 12; L8 needs 5, padded to 8, twice for 16; R5G6B5's
// one pixel needs 2, padded to 4. A DXT pitch covers one row of 4x4 blocks: DXT1 8 wide is 2
// blocks of 8 bytes, 16, over 2 block rows for 32; DXT5 12 by 8 is 3 blocks of 16, 48, over 2 rows
// for 96. YUY2's 3 pixels need 2 pairs, 8 bytes.
INSTANTIATE_TEST_SUITE_P(Formats, TextureLayoutTest,
                         ::testing::Values(LayoutCase{D3DFMT_A8R8G8B8, 3, 2, 12, 24},  // 4 bytes a pixel
                                           LayoutCase{D3DFMT_R8G8B8, 3, 1, 12, 12},  // rows start on 4-byte boundaries
                                           LayoutCase{D3DFMT_L8, 5, 2, 8, 16}, LayoutCase{D3DFMT_R5G6B5, 1, 1, 4, 4},
                                           LayoutCase{D3DFMT_DXT1, 8, 8, 16, 32},  // 8 bytes a 4x4 block
                                           LayoutCase{D3DFMT_DXT3, 8, 4, 32, 32},  // 16 bytes a block
                                           LayoutCase{D3DFMT_DXT5, 12, 8, 48, 96},
                                           LayoutCase{D3DFMT_YUY2, 3, 1, 8, 8},  // pixel pairs of 4 bytes
                                           LayoutCase{D3DFMT_UYVY, 4, 2, 8, 16}));

// ---- every format in every pool ------------------------------------------------------------
struct FormatPool {
  std::uint32_t format;
  D3DPOOL pool;
};

// Pairs each format in pixel's listed table with each of the four pools, giving the suite below
// one test per pair.
std::vector<FormatPool> EveryFormatAndPool() {
  std::vector<FormatPool> cases;
  for (const pixel::FormatDesc* row = pixel::ListedFormatsBegin(); row != pixel::ListedFormatsEnd(); ++row)
    for (D3DPOOL pool : {D3DPOOL_DEFAULT, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SCRATCH})
      cases.push_back({row->code, pool});
  return cases;
}

class EveryFormatTest : public DeviceTest, public ::testing::WithParamInterface<FormatPool> {};

TEST_P(EveryFormatTest, FullChainWithExactLevelSizesAndPoolLockRule) {
  const auto format = static_cast<D3DFORMAT>(GetParam().format);
  const D3DPOOL pool = GetParam().pool;
  IDirect3DTexture8* texture = nullptr;
  // Levels 0 asks for the full chain: 16x8, 8x4, 4x2, 2x1 and 1x1, five levels in all.
  ASSERT_EQ(device_->CreateTexture(16, 8, 0, 0, format, pool, &texture), S_OK);
  ASSERT_EQ(texture->GetLevelCount(), 5u);
  for (UINT level = 0; level < 5; ++level) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(level, &desc), S_OK);
    EXPECT_EQ(desc.Width, 16u >> level);
    // Height stops halving at 1 while width goes on: level 4 is 16 >> 4 = 1 wide and still 1 high.
    EXPECT_EQ(desc.Height, level < 3 ? 8u >> level : 1u);
    EXPECT_EQ(desc.Format, format);
    EXPECT_EQ(desc.Pool, pool);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(level, &surface), S_OK);
    D3DLOCKED_RECT locked{};
    const HRESULT lock = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(lock, pool == D3DPOOL_DEFAULT ? D3DERR_INVALIDCALL : S_OK);  // default pool is not lockable
    if (SUCCEEDED(lock)) surface->UnlockRect();
    surface->Release();
  }
  D3DSURFACE_DESC past{};
  // Level 5 is one past the five-level chain and is refused.
  EXPECT_EQ(texture->GetLevelDesc(5, &past), D3DERR_INVALIDCALL);
  texture->Release();
}

// Each test name joins the format's name, "_pool" and the pool's number.
INSTANTIATE_TEST_SUITE_P(AllFormats, EveryFormatTest, ::testing::ValuesIn(EveryFormatAndPool()), [](const auto& info) {
  return std::string(pixel::FormatName(info.param.format)) + "_pool" + std::to_string(info.param.pool);
});

// ---- refused creations ---------------------------------------------------------------------
struct RefusedCase {
  // Each case names the device profile it runs on, since the size, aspect, square, mip and format
  // limits it checks depend on that profile.
  const char* name;
  const char* profile;
  UINT width, height, levels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
};

class RefusedTextureTest : public DeviceTest, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  // Overrides DeviceTest's profile choice, so each case gets a device with that case's
  // capabilities.
  const char* Profile() const override { return GetParam().profile; }
};

TEST_P(RefusedTextureTest, InvalidCallAndNoTexture) {
  const RefusedCase& c = GetParam();
  // Starts pointing at the test object, so the nullptr check below proves that the refused call
  // wrote the output.
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(this);  // must be cleared
  EXPECT_EQ(device_->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
}

// 300 is not a power of two; 256 by 16 is a ratio of 16; 8 levels exceeds the 7 a 64 by 64 chain
// has (64 down to 1); 6 by 6 is not whole 4x4 DXT blocks; 99 and 7 are no listed format or pool.
INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedTextureTest,
    ::testing::Values(
        RefusedCase{"NotPowerOfTwo", "dx8-default", 300, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        RefusedCase{"OverSizeLimit", "dx8-default", 4096, 4096, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        RefusedCase{"OverAspectRatio", "dx8-default", 256, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        RefusedCase{"NotSquare", "square-only", 64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        RefusedCase{"MipsWithoutMipCaps", "no-mip", 64, 64, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        RefusedCase{"FormatNotOnCard", "dx8-default", 64, 64, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED},
        RefusedCase{"UnlistedFormat", "modern", 64, 64, 1, 0, static_cast<D3DFORMAT>(99), D3DPOOL_SCRATCH},
        RefusedCase{"TooManyLevels", "modern", 64, 64, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        RefusedCase{"ZeroWidth", "modern", 0, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        RefusedCase{"DxtTopNotWholeBlocks", "modern", 6, 6, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED},
        RefusedCase{"RenderTargetOutsideDefaultPool", "modern", 64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                    D3DPOOL_MANAGED},
        RefusedCase{"DepthStencilUsage", "modern", 64, 64, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT},
        RefusedCase{"UnknownPool", "modern", 64, 64, 1, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(7)}),
    [](const auto& info) { return std::string(info.param.name); });

class DefaultProfileTextureTest : public DeviceTest {
 protected:
  const char* Profile() const override { return "no-mip"; }
};

// Without mip support, levels 0 still succeeds and yields one level instead of a full chain.
TEST_F(DefaultProfileTextureTest, LevelsZeroWithoutMipCapsGivesOneLevel) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
  EXPECT_EQ(texture->GetLevelCount(), 1u);
  texture->Release();
}

TEST_F(DeviceTest, InjectedCreationFailureReturnsTheChosenCodeAfterTheSkippedCalls) {
  // The count 1 lets one CreateTexture call through before the chosen code is returned; the second
  // injection, given no count, fails the very next call.
  softdevice::InjectFault(softdevice::Fault::CreateTexture, {D3DERR_OUTOFVIDEOMEMORY, 1});
  IDirect3DTexture8* first = nullptr;
  IDirect3DTexture8* second = nullptr;
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &first), S_OK);
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &second), D3DERR_OUTOFVIDEOMEMORY);
  // A failed creation leaves the output at nullptr.
  EXPECT_EQ(second, nullptr);
  softdevice::InjectFault(softdevice::Fault::CreateTexture, {E_OUTOFMEMORY});
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &second), E_OUTOFMEMORY);
  // CallCount includes the failed calls: one success and two injected failures make 3.
  EXPECT_EQ(softdevice::CallCount(softdevice::Call::CreateTexture), 3u);
  first->Release();
}

// ---- locks ---------------------------------------------------------------------------------
class LockTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // Both textures are 16 by 16 with full chains of five levels, 16 down to 1; TearDown releases
    // them before the base class tears down the device.
    ASSERT_EQ(device_->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain_), S_OK);
    ASSERT_EQ(device_->CreateTexture(16, 16, 0, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &dxt_), S_OK);
  }
  void TearDown() override {
    plain_->Release();
    dxt_->Release();
    DeviceTest::TearDown();
  }
  IDirect3DSurface8* Level(IDirect3DTexture8* texture, UINT level) {
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(texture->GetSurfaceLevel(level, &surface), S_OK);
    return surface;
  }
  // The rasterizer's view of the texture, whose generation must follow writes.
  static std::uint64_t Generation(IDirect3DTexture8* texture) {
    // Reads the generation the rasterizer's view carries; a changed value shows that a write
    // reached that view.
    return dynamic_cast<softdevice::SoftTexture&>(*texture).AsRasterTexture().generation;
  }
  IDirect3DTexture8* plain_ = nullptr;
  IDirect3DTexture8* dxt_ = nullptr;
};

TEST_F(LockTest, RectangleLockPointsAtItsCornerWithTheSurfacePitch) {
  IDirect3DSurface8* surface = Level(plain_, 0);
  D3DLOCKED_RECT whole{}, part{};
  ASSERT_EQ(surface->LockRect(&whole, nullptr, 0), S_OK);
  auto* origin = static_cast<std::uint8_t*>(whole.pBits);
  ASSERT_EQ(surface->UnlockRect(), S_OK);
  const RECT rect{3, 5, 9, 16};
  ASSERT_EQ(surface->LockRect(&part, &rect, 0), S_OK);
  EXPECT_EQ(part.Pitch, whole.Pitch);
  // Pitch is 16 * 4 = 64 here, so the rectangle's top left (3, 5) lies 5 * 64 + 3 * 4 = 332 bytes
  // past the surface start.
  EXPECT_EQ(static_cast<std::uint8_t*>(part.pBits), origin + 5 * whole.Pitch + 3 * 4);
  surface->UnlockRect();
  surface->Release();
}

TEST_F(LockTest, SecondLockAndUnmatchedUnlockFail) {
  IDirect3DSurface8* surface = Level(plain_, 1);
  D3DLOCKED_RECT locked{};
  // Unlock without a prior lock is refused, as are a second lock and a second unlock.
  EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), S_OK);
  EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(surface->UnlockRect(), S_OK);
  EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
  // Another level has its own lock.
  IDirect3DSurface8* other = Level(plain_, 2);
  // Level 1 is locked again while level 2 gets locked too; locks on different levels do not block
  // each other.
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
  EXPECT_EQ(other->LockRect(&locked, nullptr, 0), S_OK);
  other->UnlockRect();
  surface->UnlockRect();
  other->Release();
  surface->Release();
}

struct RectCase {
  RECT rect;
  HRESULT expected;
};

class LockRectTest : public LockTest, public ::testing::WithParamInterface<std::pair<UINT, RectCase>> {};

TEST_P(LockRectTest, DxtRectanglesMustBeWholeBlocksInsideTheSurface) {
  // Level 0 of the DXT5 texture is 16 by 16 and level 3 is 2 by 2.
  const auto& [level, c] = GetParam();
  IDirect3DSurface8* surface = Level(dxt_, level);
  D3DLOCKED_RECT locked{};
  const HRESULT hr = surface->LockRect(&locked, &c.rect, 0);
  EXPECT_EQ(hr, c.expected);
  if (SUCCEEDED(hr)) surface->UnlockRect();
  surface->Release();
}

// On level 0 each edge must be a multiple of 4 between 0 and 16, with left and top not past right
// and bottom. Level 3's right and bottom of 2 pass because they are its edge, and a zero-area
// rectangle on the grid is accepted.
INSTANTIATE_TEST_SUITE_P(
    Rects, LockRectTest,
    ::testing::Values(std::pair{0u, RectCase{{4, 4, 12, 8}, S_OK}},
                      std::pair{0u, RectCase{{2, 0, 8, 4}, D3DERR_INVALIDCALL}},   // left inside a block
                      std::pair{0u, RectCase{{0, 0, 6, 4}, D3DERR_INVALIDCALL}},   // right inside a block
                      std::pair{0u, RectCase{{0, 0, 20, 4}, D3DERR_INVALIDCALL}},  // past the edge
                      std::pair{0u, RectCase{{8, 4, 4, 8}, D3DERR_INVALIDCALL}},   // inverted
                      std::pair{0u, RectCase{{-4, 0, 4, 4}, D3DERR_INVALIDCALL}},
                      std::pair{3u, RectCase{{0, 0, 2, 2}, S_OK}},    // 2x2 level: the edge counts
                      std::pair{0u, RectCase{{4, 4, 4, 4}, S_OK}}));  // empty but on the grid

TEST_F(LockTest, DxtRectangleLockStartsAtItsBlock) {
  IDirect3DSurface8* surface = Level(dxt_, 0);
  D3DLOCKED_RECT whole{}, part{};
  ASSERT_EQ(surface->LockRect(&whole, nullptr, 0), S_OK);
  EXPECT_EQ(whole.Pitch, 4 * 16);  // four blocks of 16 bytes a row of blocks
  surface->UnlockRect();
  const RECT rect{8, 4, 16, 12};
  ASSERT_EQ(surface->LockRect(&part, &rect, 0), S_OK);
  // Corner (8, 4) is block column 8 / 4 = 2 and block row 4 / 4 = 1, so the pointer lies 1 * 64 +
  // 2 * 16 = 96 bytes past the start.
  EXPECT_EQ(static_cast<std::uint8_t*>(part.pBits), static_cast<std::uint8_t*>(whole.pBits) + whole.Pitch + 2 * 16);
  surface->UnlockRect();
  surface->Release();
}

TEST_F(LockTest, InjectedLockFailureLeavesTheSurfaceUnlocked) {
  // The first lock goes through and the second returns E_FAIL.
  softdevice::InjectFault(softdevice::Fault::LockRect, {E_FAIL, 1});
  IDirect3DSurface8* surface = Level(plain_, 0);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), S_OK);
  surface->UnlockRect();
  EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), E_FAIL);
  // The failed lock took no lock, so there is nothing to unlock.
  EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
  surface->Release();
}

TEST_F(LockTest, WritingUnlocksChangeTheGenerationReadOnlyOnesDoNot) {
  IDirect3DSurface8* surface = Level(plain_, 3);
  D3DLOCKED_RECT locked{};
  const std::uint64_t before = Generation(plain_);
  // A read-only lock and unlock keep the generation; a writable one changes it even though nothing
  // is written.
  surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  surface->UnlockRect();
  EXPECT_EQ(Generation(plain_), before);
  surface->LockRect(&locked, nullptr, 0);
  surface->UnlockRect();
  EXPECT_NE(Generation(plain_), before);
  surface->Release();
}

// ---- UpdateTexture -------------------------------------------------------------------------
class UpdateTextureTest : public LockTest {
 protected:
  // Creates a square texture and keeps it in made_ so that TearDown releases it before the base
  // class releases its own two.
  IDirect3DTexture8* Make(UINT size, UINT levels, D3DFORMAT format, D3DPOOL pool) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(size, size, levels, 0, format, pool, &texture), S_OK);
    made_.push_back(texture);
    return texture;
  }
  void TearDown() override {
    for (auto* texture : made_) texture->Release();
    LockTest::TearDown();
  }
  // Fills each level of a system-memory texture with its level number.
  void FillLevels(IDirect3DTexture8* texture) {
    // Level n is filled with byte 0x10 + n, so a byte read later tells which source level it came
    // from.
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      IDirect3DSurface8* surface = Level(texture, level);
      D3DSURFACE_DESC desc{};
      surface->GetDesc(&desc);
      D3DLOCKED_RECT locked{};
      surface->LockRect(&locked, nullptr, 0);
      std::memset(locked.pBits, static_cast<int>(0x10 + level), desc.Size);
      surface->UnlockRect();
      surface->Release();
    }
  }
  std::vector<IDirect3DTexture8*> made_;
};

TEST_F(UpdateTextureTest, SmallestSourceLevelsGoToTheDestination) {
  IDirect3DTexture8* source = Make(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);  // 16, 8, 4, 2, 1
  // The 4x4 destination level matches source level 2, so destination level n gets source level n +
  // 2: level 0 reads 0x12.
  IDirect3DTexture8* target = Make(4, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);     // 4, 2, 1
  FillLevels(source);
  const std::uint64_t before = Generation(target);
  ASSERT_EQ(device_->UpdateTexture(source, target), S_OK);
  // The update moves the destination's generation.
  EXPECT_NE(Generation(target), before);
  auto& soft = dynamic_cast<softdevice::SoftTexture&>(*target);
  for (UINT level = 0; level < 3; ++level)
    EXPECT_EQ(soft.Level(level).Bits()[0], 0x10 + level + 2) << "level " << level;
}

// The destination takes the source's memory instead of a copy; the side written next copies first.
class SharedLevelTest : public UpdateTextureTest {
 protected:
  void SetUp() override {
    UpdateTextureTest::SetUp();
    // 512 * 512 * 4 bytes is level 0's size and 256 * 256 * 4 is level 1's; both textures have
    // just these two levels.
    source_ = Make(512, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);  // 1 MiB and 256 KiB levels
    target_ = Make(512, 2, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    FillLevels(source_);
    ASSERT_EQ(device_->UpdateTexture(source_, target_), S_OK);
  }
  static softdevice::SoftSurface& Soft(IDirect3DTexture8* texture, UINT level) {
    return dynamic_cast<softdevice::SoftTexture&>(*texture).Level(level);
  }
  // Writes `value` into every byte of a level through a lock with the given flags.
  void Overwrite(IDirect3DTexture8* texture, UINT level, int value, DWORD flags) {
    IDirect3DSurface8* surface = Level(texture, level);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, flags), S_OK);
    // A negative value locks and unlocks without writing, to test what a lock alone does.
    if (value >= 0) std::memset(locked.pBits, value, Soft(texture, level).Layout().bytes);
    surface->UnlockRect();
    surface->Release();
  }
  static int FirstAndLast(IDirect3DTexture8* texture, UINT level) {
    const softdevice::SoftSurface& soft = Soft(texture, level);
    // Returns the first byte when it equals the last, else -1, so a partial copy shows up as -1.
    const int first = soft.Bits()[0], last = soft.Bits()[soft.Layout().bytes - 1];
    return first == last ? first : -1;
  }
  IDirect3DTexture8* source_ = nullptr;
  IDirect3DTexture8* target_ = nullptr;
};

TEST_F(SharedLevelTest, UpdateSharesEveryLevelAndTheRasterizerSeesIt) {
  for (UINT level = 0; level < 2; ++level) {
    // After the update each destination level uses the source's memory, and the rasterizer's view
    // points into it as well.
    EXPECT_TRUE(Soft(target_, level).SharesMemoryWith(Soft(source_, level))) << level;
    EXPECT_EQ(FirstAndLast(target_, level), 0x10 + static_cast<int>(level)) << level;
    EXPECT_EQ(dynamic_cast<softdevice::SoftTexture&>(*target_).AsRasterTexture().levels[level].bits,
              Soft(source_, level).Bits());
  }
}

TEST_F(SharedLevelTest, WritingTheSourceLeavesTheDestinationAsUpdated) {
  Overwrite(source_, 0, -1, D3DLOCK_READONLY);  // reading copies nothing
  EXPECT_TRUE(Soft(target_, 0).SharesMemoryWith(Soft(source_, 0)));
  // The first real write to the source splits level 0: the source gets 0x77 and the destination
  // keeps 0x10.
  Overwrite(source_, 0, 0x77, 0);
  EXPECT_EQ(FirstAndLast(source_, 0), 0x77);
  EXPECT_EQ(FirstAndLast(target_, 0), 0x10);
  EXPECT_FALSE(Soft(target_, 0).SharesMemoryWith(Soft(source_, 0)));
  EXPECT_TRUE(Soft(target_, 1).SharesMemoryWith(Soft(source_, 1))) << "an unwritten level stays shared";
  // The rasterizer's view follows the destination to its own copy.
  EXPECT_EQ(dynamic_cast<softdevice::SoftTexture&>(*target_).AsRasterTexture().levels[0].bits, Soft(target_, 0).Bits());
  ASSERT_EQ(device_->UpdateTexture(source_, target_), S_OK);
  EXPECT_EQ(FirstAndLast(target_, 0), 0x77) << "a second update brings the new contents";
}

TEST_F(SharedLevelTest, TheDestinationOutlivesTheSource) {
  // Removed from made_ so that TearDown does not release it a second time.
  std::erase(made_, source_);
  EXPECT_EQ(source_->Release(), 0u);
  // The destination's bytes survive the source's release: 0x10 at level 0 and 0x11 at level 1.
  EXPECT_EQ(FirstAndLast(target_, 0), 0x10);
  EXPECT_EQ(FirstAndLast(target_, 1), 0x11);
}

TEST_F(UpdateTextureTest, MismatchedTexturesAreRefused) {
  IDirect3DTexture8* source = Make(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
  // Refused in turn: differing formats, a destination in the managed pool, a managed source, a
  // source with fewer levels, a source whose 16 and 8 levels have none of size 4, and a null
  // source.
  EXPECT_EQ(device_->UpdateTexture(source, Make(16, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT)), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateTexture(source, Make(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateTexture(Make(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED),
                                   Make(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT)),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateTexture(Make(16, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM),
                                   Make(16, 2, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT)),
            D3DERR_INVALIDCALL);  // fewer source levels
  EXPECT_EQ(device_->UpdateTexture(Make(16, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM),
                                   Make(4, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT)),
            D3DERR_INVALIDCALL);  // no source level of the destination's size
  EXPECT_EQ(device_->UpdateTexture(nullptr, source), D3DERR_INVALIDCALL);
}

TEST_F(UpdateTextureTest, InjectedFailureCopiesNothing) {
  IDirect3DTexture8* source = Make(8, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
  IDirect3DTexture8* target = Make(8, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  FillLevels(source);
  // Given no count, the injection fails the very next UpdateTexture call.
  softdevice::InjectFault(softdevice::Fault::UpdateTexture, {D3DERR_OUTOFVIDEOMEMORY});
  EXPECT_EQ(device_->UpdateTexture(source, target), D3DERR_OUTOFVIDEOMEMORY);
  // The destination still holds zero bytes, not the source's 0x10.
  EXPECT_EQ(dynamic_cast<softdevice::SoftTexture&>(*target).Level(0).Bits()[0], 0);
}

}  // namespace
