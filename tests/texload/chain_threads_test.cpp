// The loader's whole chain (top level, then every mip level) gives the same bytes on any number of
// threads: the levels are cut into bands of rows differently for each count.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "base/com_ptr.h"
#include "base/worker_pool.h"
#include "pixel/format_table.h"
#include "tests/support/image_files.h"
#include "tests/support/soft_device.h"
#include "texload/texture_from_file.h"

namespace {

// All bits set. These tests pass it for the texture's width and height so the loader picks the
// sizes itself.
constexpr UINT kDefault = 0xFFFFFFFFu;

// One loader configuration. The name labels the generated test and its printed output; the format,
// size and both filters go straight to LoadTextureFromMemory.
struct ChainCase {
  const char* name;
  D3DFORMAT format;
  UINT width, height;  // of the texture; the image is 1024 x 600
  pixel::FilterMode filter, mipFilter;
};
// Lets gtest print a case by its name rather than as raw bytes when an expectation fails.
std::ostream& operator<<(std::ostream& out, const ChainCase& c) { return out << c.name; }

// Mixes x and y into a hash, then masks it to at most 0x3F in each of the low three bytes. Each
// ramp adds at most 0xBF, so a channel peaks at 0x3F + 0xBF = 0xFE and never carries into its
// neighbour; the top byte stays 0. Noise(0, 0) gives 0.
std::uint32_t Noise(int x, int y) {
  std::uint32_t v = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
  v ^= v >> 15;
  // Smooth ramps under the noise, so that the block fits meet both flat and busy blocks.
  return (v * 0x2C1B3C6Du & 0x3F3F3Fu) + std::uint32_t((x / 5) & 0xBF) * 0x010000u +
         std::uint32_t((y / 3) & 0xBF) * 0x0101u;
}

// Every byte of every level of the loaded texture, loaded with the given worker limit.
std::vector<std::uint8_t> LoadChain(IDirect3DDevice8* device, const Bytes& file, const ChainCase& c, unsigned threads) {
  // The limit is put back to 0 right after the load, before any expectation runs, so a failed load
  // cannot leave the next call with this thread count.
  base::SetWorkerLimit(threads);
  base::ComPtr<IDirect3DTexture8> texture;
  const HRESULT hr =
      texload::LoadTextureFromMemory(device, file.data(), UINT(file.size()), c.width, c.height, kDefault, 0, c.format,
                                     D3DPOOL_MANAGED, c.filter, c.mipFilter, 0, nullptr, nullptr, texture.Out());
  base::SetWorkerLimit(0);
  EXPECT_EQ(hr, S_OK);
  std::vector<std::uint8_t> bytes;
  // A failed load returns an empty vector; the caller asserts the one-thread run is not empty, so
  // it never compares two empty results.
  if (FAILED(hr)) return bytes;
  for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    base::ComPtr<IDirect3DSurface8> surface;
    EXPECT_EQ(texture->GetSurfaceLevel(level, surface.Out()), S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    // Only the row's storage bytes are copied, not the full pitch, so padding after each row stays
    // out of the comparison. The row count comes from StorageRows rather than desc.Height because
    // for block formats the two can differ.
    const std::size_t rowBytes = std::size_t(pixel::StorageRowBytes(desc.Format, desc.Width));
    for (std::uint32_t row = 0; row < pixel::StorageRows(desc.Format, desc.Height); ++row) {
      const auto* start = static_cast<const std::uint8_t*>(locked.pBits) + std::size_t(row) * locked.Pitch;
      bytes.insert(bytes.end(), start, start + rowBytes);
    }
    surface->UnlockRect();
  }
  return bytes;
}

class ChainOnThreads : public testing::TestWithParam<ChainCase> {
 protected:
  TestDevice device_;
};

TEST_P(ChainOnThreads, SameBytesOnAnyThreadCount) {
  const ChainCase& c = GetParam();
  const Bytes file = MakeBmp32(1024, 600, Noise);
  // The single-thread load is the reference every other thread count must match byte for byte.
  const std::vector<std::uint8_t> one = LoadChain(device_.get(), file, c, 1);
  ASSERT_FALSE(one.empty());
  // Each count cuts the 600 rows, and every smaller level, into a different set of bands.
  for (const unsigned threads : {2u, 3u, 8u}) {
    EXPECT_TRUE(LoadChain(device_.get(), file, c, threads) == one) << threads << " threads";
  }
}

constexpr pixel::FilterMode kDefaultFilter = pixel::FilterDefault;

// Two cases keep the image's own size and compress it; the other three resize first and mix point,
// box, linear and tent filters, some with dither.
INSTANTIATE_TEST_SUITE_P(
    Chains, ChainOnThreads,
    testing::Values(ChainCase{"Dxt1AsLoaded", D3DFMT_DXT1, kDefault, kDefault, kDefaultFilter, kDefaultFilter},
                    ChainCase{"Dxt5AsLoaded", D3DFMT_DXT5, kDefault, kDefault, kDefaultFilter, kDefaultFilter},
                    ChainCase{"Dxt1ResizedWithTentLevels", D3DFMT_DXT1, 700, 500, kDefaultFilter,
                              pixel::FilterSelTent | pixel::FilterDither},
                    ChainCase{"ArgbLinearResizeAndLinearLevels", D3DFMT_A8R8G8B8, 900, 700, pixel::FilterSelLinear,
                              pixel::FilterSelLinear},
                    ChainCase{"ReducedPointIntoR5G6B5Dithered", D3DFMT_R5G6B5, 800, 400,
                              pixel::FilterSelPoint | pixel::FilterDither, pixel::FilterSelBox | pixel::FilterDither}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace
