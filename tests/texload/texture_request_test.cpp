// Texture request resolution against device doubles with chosen capabilities.
#include "texload/texture_request.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/device_doubles.h"

namespace {

// The all-ones value asks ResolveTextureRequest to choose that value itself; in "defaults" it
// turns both sides into 256, and in volume_clamped it turns the depth into 1.
constexpr UINT kDefault = 0xFFFFFFFFu;
constexpr DWORD kPow2Mip = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP;

// Profiles are built from the texture caps, a size limit, an aspect limit (0 in every profile but
// kAspect4 and kSquareOnly), a bound that volume_clamped applies to volume sides, and a list of
// accepted formats; an empty list still lets A8R8G8B8 through in these cases.
const FakeProfile kPow2{"pow2", kPow2Mip, 2048, 0, 256, {}};
const FakeProfile kAnySize{"any_size", D3DPTEXTURECAPS_MIPMAP, 2048, 0, 256, {}};
const FakeProfile kNoMips{"no_mips", D3DPTEXTURECAPS_POW2, 2048, 0, 256, {}};
const FakeProfile kAspect4{"aspect4", kPow2Mip, 2048, 4, 256, {}};
const FakeProfile kSquareOnly{"square_only", kPow2Mip | D3DPTEXTURECAPS_SQUAREONLY, 2048, 8, 256, {}};
const FakeProfile kOddLimit{"limit_300", kPow2Mip, 300, 0, 256, {}};
const FakeProfile kCubeAnySize{"cube_any_size", D3DPTEXTURECAPS_MIPCUBEMAP, 2048, 0, 256, {}};
const FakeProfile kVolumePow2{
    "volume_pow2", D3DPTEXTURECAPS_VOLUMEMAP_POW2 | D3DPTEXTURECAPS_MIPVOLUMEMAP, 2048, 0, 64, {}};
// closest_accepted_format asks for A8R8G8B8 and expects A4R4G4B4, the listed format that keeps an
// alpha channel, rather than X8R8G8B8 or R5G6B5.
const FakeProfile kFew{"few_formats", kPow2Mip, 2048, 0, 256, {D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5}};
// Listing only D3DFMT_UNKNOWN leaves no usable format, so nothing_accepted expects
// D3DERR_NOTAVAILABLE instead of a substitute.
const FakeProfile kNothing{"nothing", kPow2Mip, 2048, 0, 256, {D3DFMT_UNKNOWN}};
// With V8U8 absent, a bump format request fails with D3DERR_NOTAVAILABLE rather than falling back
// to one of the two colour formats listed.
const FakeProfile kBumpless{"bumpless", kPow2Mip, 2048, 0, 256, {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}};

struct Size {
  UINT w, h, d, levels;
  D3DFORMAT format;
};

struct ResolveCase {
  const char* name;
  const FakeProfile* profile;
  texload::TextureKind kind;
  Size request;  // kDefault where the default is asked for
  Size expected;
};

// Lets gtest print a failing case by its name instead of a byte dump of the struct.
std::ostream& operator<<(std::ostream& out, const ResolveCase& c) { return out << c.name; }

class ResolveTable : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTable, GivesSizeLevelsAndFormat) {
  const ResolveCase& c = GetParam();
  FakeDevice device(*c.profile);
  // got starts as the request because the function reads each value and overwrites it in place.
  Size got = c.request;
  ASSERT_EQ(texload::ResolveTextureRequest(&device, &got.w, &got.h, &got.d, &got.levels, 0, &got.format,
                                           D3DPOOL_MANAGED, c.kind),
            S_OK);
  EXPECT_EQ(got.w, c.expected.w);
  EXPECT_EQ(got.h, c.expected.h);
  EXPECT_EQ(got.d, c.expected.d);
  EXPECT_EQ(got.levels, c.expected.levels);
  EXPECT_EQ(got.format, c.expected.format);
  // The fake counts references, so a value above 1 means the object the function obtained from the
  // device was not released.
  EXPECT_EQ(device.d3d.refs, 1u) << "the Direct3D object must be released";
}

constexpr texload::TextureKind kTex = texload::TextureKind::Texture;
constexpr D3DFORMAT kArgb = D3DFMT_A8R8G8B8;

// Traces: width_300 rounds 300 up to 512, the default height copies the width, and the 512 side
// gives 10 levels. aspect_4 cuts 512x64 to 256x64 so the ratio is 4, and the 256 side gives 9
// levels. rounding_exceeds_odd_limit expects 512 even though the limit is 300. dxt1_30x30 rounds
// up to 32 on a device that takes any size, giving 6 levels. volume_depth_rounded rounds depth 3
// to 4. In volume_depth_rules_levels, depth 16 is the largest side and gives 5 levels.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ResolveTable,
    testing::Values(
        ResolveCase{"defaults",
                    &kPow2,
                    kTex,
                    {kDefault, kDefault, kDefault, kDefault, D3DFMT_UNKNOWN},
                    {256, 256, 1, 9, kArgb}},
        ResolveCase{
            "width_300_height_default", &kPow2, kTex, {300, kDefault, 1, kDefault, kArgb}, {512, 512, 1, 10, kArgb}},
        ResolveCase{"height_only", &kPow2, kTex, {kDefault, 64, 1, 0, kArgb}, {64, 64, 1, 7, kArgb}},
        ResolveCase{"no_power_of_two_300x200", &kAnySize, kTex, {300, 200, 1, 5, kArgb}, {300, 200, 1, 1, kArgb}},
        ResolveCase{"no_mip_bit", &kNoMips, kTex, {256, 256, 1, 0, kArgb}, {256, 256, 1, 1, kArgb}},
        ResolveCase{"aspect_4", &kAspect4, kTex, {512, 64, 1, 0, kArgb}, {256, 64, 1, 9, kArgb}},
        ResolveCase{"aspect_4_tall", &kAspect4, kTex, {16, 256, 1, 0, kArgb}, {16, 64, 1, 7, kArgb}},
        ResolveCase{"square_only", &kSquareOnly, kTex, {512, 256, 1, 0, kArgb}, {256, 256, 1, 9, kArgb}},
        ResolveCase{"zero_becomes_one", &kPow2, kTex, {0, 0, 1, 0, kArgb}, {1, 1, 1, 1, kArgb}},
        ResolveCase{
            "rounding_exceeds_odd_limit", &kOddLimit, kTex, {1000, 1000, 1, 0, kArgb}, {512, 512, 1, 10, kArgb}},
        ResolveCase{"dxt1_30x30", &kAnySize, kTex, {30, 30, 1, 0, D3DFMT_DXT1}, {32, 32, 1, 6, D3DFMT_DXT1}},
        ResolveCase{"levels_3", &kPow2, kTex, {256, 256, 1, 3, kArgb}, {256, 256, 1, 3, kArgb}},
        ResolveCase{"levels_20", &kPow2, kTex, {256, 256, 1, 20, kArgb}, {256, 256, 1, 9, kArgb}},
        ResolveCase{"levels_0", &kPow2, kTex, {256, 256, 1, 0, kArgb}, {256, 256, 1, 9, kArgb}},
        ResolveCase{"cube_100x300",
                    &kCubeAnySize,
                    texload::TextureKind::CubeTexture,
                    {100, 300, 1, 0, kArgb},
                    {300, 300, 1, 1, kArgb}},
        ResolveCase{"volume_depth_rounded",
                    &kVolumePow2,
                    texload::TextureKind::VolumeTexture,
                    {8, 8, 3, 0, kArgb},
                    {8, 8, 4, 4, kArgb}},
        ResolveCase{"volume_depth_rules_levels",
                    &kVolumePow2,
                    texload::TextureKind::VolumeTexture,
                    {4, 4, 16, 0, kArgb},
                    {4, 4, 16, 5, kArgb}},
        ResolveCase{"volume_clamped",
                    &kVolumePow2,
                    texload::TextureKind::VolumeTexture,
                    {500, 8, kDefault, 0, kArgb},
                    {64, 8, 1, 7, kArgb}},
        ResolveCase{"closest_accepted_format", &kFew, kTex, {64, 64, 1, 1, kArgb}, {64, 64, 1, 1, D3DFMT_A4R4G4B4}},
        ResolveCase{"unlisted_format_wants_8888",
                    &kPow2,
                    kTex,
                    {64, 64, 1, 1, static_cast<D3DFORMAT>(99)},
                    {64, 64, 1, 1, kArgb}}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(ResolveTextureRequest, AbsentPlacesMeanDefaultsAndNoAnswer) {
  FakeDevice device(kPow2);
  UINT levels = kDefault;
  // Null pointers for the sizes and the format mean "use the default and report nothing"; only
  // levels is written back.
  ASSERT_EQ(texload::ResolveTextureRequest(&device, nullptr, nullptr, nullptr, &levels, kDefault, nullptr,
                                           D3DPOOL_DEFAULT, kTex),
            S_OK);
  EXPECT_EQ(levels, 9u);  // 256 x 256 by default
}

TEST(ResolveTextureRequest, AsksTheDeviceWithItsAdapterDisplayFormatUsageAndResourceType) {
  FakeDevice device(kFew);
  D3DFORMAT format = D3DFMT_X8R8G8B8;
  ASSERT_EQ(texload::ResolveTextureRequest(&device, nullptr, nullptr, nullptr, nullptr, D3DUSAGE_RENDERTARGET, &format,
                                           D3DPOOL_DEFAULT, texload::TextureKind::CubeTexture),
            S_OK);
  // Guards the loop below, which would otherwise pass without checking anything if no format query
  // was made.
  ASSERT_FALSE(device.d3d.queries.empty());
  for (const FormatQuery& q : device.d3d.queries) {
    EXPECT_EQ(q.adapter, FakeDevice::kAdapter);
    EXPECT_EQ(q.type, D3DDEVTYPE_REF);
    EXPECT_EQ(q.adapterFormat, FakeDevice::kDisplayFormat);
    EXPECT_EQ(q.usage, D3DUSAGE_RENDERTARGET);
    // The cube kind must reach the device as D3DRTYPE_CUBETEXTURE, and the render-target usage
    // must be passed through unchanged.
    EXPECT_EQ(q.resourceType, D3DRTYPE_CUBETEXTURE);
  }
  // X8R8G8B8 is in kFew's list, so the requested format is kept as it is.
  EXPECT_EQ(format, D3DFMT_X8R8G8B8);
}

struct RefusedCase {
  const char* name;
  const FakeProfile* profile;
  DWORD usage;
  D3DPOOL pool;
  texload::TextureKind kind;
  D3DFORMAT format;
  HRESULT expected;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

class RefusedRequest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRequest, WritesNothing) {
  const RefusedCase& c = GetParam();
  FakeDevice device(*c.profile);
  // These arbitrary values differ from anything the function would produce, so any write to an
  // output shows up in the checks below.
  UINT w = 123, h = 45, d = 6, levels = 7;
  D3DFORMAT format = c.format;
  EXPECT_EQ(texload::ResolveTextureRequest(&device, &w, &h, &d, &levels, c.usage, &format, c.pool, c.kind), c.expected);
  EXPECT_EQ(w, 123u);
  EXPECT_EQ(h, 45u);
  EXPECT_EQ(d, 6u);
  EXPECT_EQ(levels, 7u);
  EXPECT_EQ(format, c.format);
  EXPECT_EQ(device.d3d.refs, 1u);
}

// Usage 4 is rejected as an unknown usage, and render-target usage is rejected for volumes. Pool 3
// and kind 3 lie outside the accepted values. All four give D3DERR_INVALIDCALL; the last two cases
// are refusals about formats and give D3DERR_NOTAVAILABLE.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequest,
    testing::Values(RefusedCase{"usage_4", &kPow2, 4, D3DPOOL_DEFAULT, kTex, kArgb, D3DERR_INVALIDCALL},
                    RefusedCase{"usage_on_volume", &kVolumePow2, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                texload::TextureKind::VolumeTexture, kArgb, D3DERR_INVALIDCALL},
                    RefusedCase{"pool_3", &kPow2, 0, static_cast<D3DPOOL>(3), kTex, kArgb, D3DERR_INVALIDCALL},
                    RefusedCase{"kind_3", &kPow2, 0, D3DPOOL_DEFAULT, static_cast<texload::TextureKind>(3), kArgb,
                                D3DERR_INVALIDCALL},
                    RefusedCase{"bump_on_bumpless_device", &kBumpless, 0, D3DPOOL_DEFAULT, kTex, D3DFMT_V8U8,
                                D3DERR_NOTAVAILABLE},
                    RefusedCase{"nothing_accepted", &kNothing, 0, D3DPOOL_DEFAULT, kTex, kArgb, D3DERR_NOTAVAILABLE}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(ResolveTextureRequest, NoDeviceIsAnInvalidCall) {
  UINT w = 5;
  // With no device nothing can be queried, and the call must leave w as it was.
  EXPECT_EQ(texload::ResolveTextureRequest(nullptr, &w, nullptr, nullptr, 0, nullptr, D3DPOOL_DEFAULT),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(w, 5u);
}

TEST(ResolveTextureRequest, FailedCapabilityQueryEndsTheRequestAndReleasesTheObject) {
  FakeDevice device(kPow2);
  // Making the capability query fail must end the request at once: its error is returned as is, no
  // format query is made, and the object is still released.
  device.capsResult = D3DERR_NOTAVAILABLE;
  UINT w = 5;
  EXPECT_EQ(texload::ResolveTextureRequest(&device, &w, nullptr, nullptr, 0, nullptr, D3DPOOL_DEFAULT),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(w, 5u);
  EXPECT_EQ(device.d3d.refs, 1u);
  EXPECT_TRUE(device.d3d.queries.empty());
}

}  // namespace
