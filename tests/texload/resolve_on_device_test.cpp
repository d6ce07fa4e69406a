// Texture request resolution against the software device's own adapter profiles.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/soft_device.h"
#include "texload/texture_request.h"

namespace {

struct ProfileCase {
  const char* profile;
  UINT width, height, levels;
  D3DFORMAT format;
  UINT expectedWidth, expectedHeight, expectedLevels;
  D3DFORMAT expectedFormat;
};
std::ostream& operator<<(std::ostream& out, const ProfileCase& c) { return out << c.profile; }

class ResolveOnSoftDevice : public testing::TestWithParam<ProfileCase> {};

TEST_P(ResolveOnSoftDevice, HonoursTheAdaptersLimitsAndFormats) {
  const ProfileCase& c = GetParam();
  TestDevice device(c.profile);
  UINT width = c.width, height = c.height, levels = c.levels;
  D3DFORMAT format = c.format;
  // ResolveTextureRequest rewrites width, height, levels and format in place with what the
  // profile's adapter supports.
  ASSERT_EQ(texload::ResolveTextureRequest(device.get(), &width, &height, &levels, 0, &format, D3DPOOL_MANAGED), S_OK);
  EXPECT_EQ(width, c.expectedWidth);
  EXPECT_EQ(height, c.expectedHeight);
  EXPECT_EQ(levels, c.expectedLevels);
  EXPECT_EQ(format, c.expectedFormat);
  IDirect3DTexture8* texture = nullptr;
  // Creating a texture from the resolved values checks them against the device itself, not just
  // against the expected table.
  ASSERT_EQ(device.get()->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture), S_OK)
      << "the device accepts what was resolved";
  texture->Release();
}

// All ones asks the resolver to pick the value: in the first case width 300 rises to 512, the
// defaulted height also comes out 512, and the full chain from 512 down to 1 gives 10 levels.
constexpr UINT kDefault = 0xFFFFFFFFu;

// A level count of 0 is answered too: 9 for 256 x 256 (256 down to 1), and 1 in the no-mip and
// modern profiles. The last case ends at 128 x 16 with 8 levels, 128 down to 1, in A8R8G8B8.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ResolveOnSoftDevice,
    testing::Values(ProfileCase{"dx8-default", 300, kDefault, kDefault, D3DFMT_X8R8G8B8, 512, 512, 10, D3DFMT_X8R8G8B8},
                    ProfileCase{"square-only", 512, 256, 0, D3DFMT_A8R8G8B8, 256, 256, 9, D3DFMT_A8R8G8B8},
                    ProfileCase{"no-mip", 256, 256, 0, D3DFMT_A8R8G8B8, 256, 256, 1, D3DFMT_A8R8G8B8},
                    ProfileCase{"modern", 300, 200, 0, D3DFMT_A8R8G8B8, 300, 200, 1, D3DFMT_A8R8G8B8},
                    ProfileCase{"no-16bit-textures", 64, 64, 1, D3DFMT_R5G6B5, 64, 64, 1, D3DFMT_X8R8G8B8},
                    ProfileCase{"dx8-default", 4096, 16, 0, D3DFMT_P8, 128, 16, 8, D3DFMT_A8R8G8B8}),
    [](const testing::TestParamInfo<ProfileCase>& info) {
      // dx8-default appears twice, so the index keeps the test names distinct.
      std::string name = std::string(info.param.profile) + "_" + std::to_string(info.index);
      for (char& ch : name) {
        // gtest parameter names may hold only letters, digits and underscores.
        if (ch == '-') ch = '_';
      }
      return name;
    });

}  // namespace
