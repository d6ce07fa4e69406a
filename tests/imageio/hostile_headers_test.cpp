// Small files claiming huge images are refused from their headers, before anything is allocated:
// the reader chain's peak memory stays far below what the header claims. (How long a refusal
// takes is measured in the benchmarks' hostile-file runs, not here.)
#include <gtest/gtest.h>

#include <string>

#include "imageio/image_limits.h"
#include "imageio/loaded_image.h"
#include "tests/support/hostile_files.h"
#include "tests/support/image_bytes.h"
#include "tests/support/peak_memory.h"

namespace {

// A 64 MiB ceiling on how far the process may grow during one read: a quarter of the
// 268435456-byte index buffer the 16384-square test below allocates.
constexpr std::uint64_t kPeakBudget = std::uint64_t{64} << 20;

// name becomes the test's name through the instantiation's lambda, file is the crafted bytes, and
// reason is what LastReason() must equal after the read.
struct HostileCase {
  const char* name;
  Bytes file;
  Reason reason;
};

class HostileHeader : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileHeader, IsRefusedWithoutTheMemoryItClaims) {
  const HostileCase& c = GetParam();
  // The file was built as a parameter before the test body runs, so only what the reader chain
  // allocates counts toward the growth.
  PeakMemory peak;
  ASSERT_TRUE(peak.Start());
  imageio::LoadedImage image;
  // Every case expects the chain's LOADERR_INVALIDDATA, whichever reader refused and whatever kind
  // of refusal it was, so the reason on the next line is what tells the cases apart.
  EXPECT_EQ(image.ReadImage(c.file.data(), static_cast<std::uint32_t>(c.file.size()), nullptr),
            imageio::LOADERR_INVALIDDATA);
  EXPECT_EQ(LastReason(), c.reason);
  // After a refusal, the chain must leave the record owning nothing, so nothing from the failed
  // read is left for the caller to free.
  EXPECT_TRUE(OwnsNothing(image));
  EXPECT_LT(peak.Growth(), kPeakBudget);
}

using hostile::kCubeMap;
using hostile::kDxt1;

// The reasons show which check fires first. A BMP or DDS with several oversized sides names only
// the width, while the DDS with 0x7FFFFFFF sides is refused by its row size instead. PNG sides of
// 2^30 and up, and a JPEG of 65535, hit libpng's and libjpeg's own checks, yet 65535-wide PNG and
// 20000-wide JPEG reach the width limit. The 65535-square TGA and both PPMs are refused because
// the bytes present cannot hold their pixels.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileHeader,
    testing::Values(HostileCase{"RunLengthBmpOf32768Square", hostile::RunLengthBmp(32768, 32768),
                                OverLimit("BMP: width 32768 is above the width limit of 16384")},
                    HostileCase{"RunLengthBmpTwoTo28Wide", hostile::RunLengthBmp(1 << 28, 1),
                                OverLimit("BMP: width 268435456 is above the width limit of 16384")},
                    HostileCase{"RunLengthBmpTallerThanTheLimit", hostile::RunLengthBmp(16, 65535),
                                OverLimit("BMP: height 65535 is above the height limit of 16384")},
                    HostileCase{"RunLengthBmpTwoTo30Square", hostile::RunLengthBmp(1 << 30, 1 << 30),
                                OverLimit("BMP: width 1073741824 is above the width limit of 16384")},
                    HostileCase{"RunLengthBmpOfTheLargestSides", hostile::RunLengthBmp(0x7FFFFFFF, 0x7FFFFFFF),
                                OverLimit("BMP: width 2147483647 is above the width limit of 16384")},
                    HostileCase{"DdsCubeWithEndlessMips",
                                hostile::Dds(64, 64, 0xFFFFFFFF, kDxt1, kCubeMap, 6 * hostile::Dxt1ChainBytes(64, 64)),
                                BadData("DDS: mip count 4294967295 exceeds the size (64 x 64 has 7 level(s))")},
                    HostileCase{"Dxt1Of256SquareClaiming255Levels",
                                hostile::Dds(256, 256, 255, kDxt1, 0, hostile::Dxt1ChainBytes(256, 256)),
                                BadData("DDS: mip count 255 exceeds the size (256 x 256 has 9 level(s))")},
                    HostileCase{"DdsOf65535Square", hostile::Dds(65535, 65535, 1, kDxt1, 0, 64),
                                OverLimit("DDS: width 65535 is above the width limit of 16384")},
                    HostileCase{"DdsTwoTo30Square", hostile::Dds(1 << 30, 1 << 30, 0, kDxt1, kCubeMap, 64),
                                OverLimit("DDS: width 1073741824 is above the width limit of 16384")},
                    HostileCase{"DdsOfTheLargestSides", hostile::Dds(0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF, kDxt1, 0, 64),
                                OverLimit("DDS: a row of level 0 takes more than 4 GiB")},
                    HostileCase{"PngOf65535Square", hostile::PngHeader(65535, 65535),
                                OverLimit("PNG: width 65535 is above the width limit of 16384")},
                    HostileCase{"PngTwoTo30Square", hostile::PngHeader(1 << 30, 1 << 30),
                                OverLimit("PNG: Invalid IHDR data (Image height exceeds user limit in IHDR)")},
                    HostileCase{"PngOfTheLargestSides", hostile::PngHeader(0x7FFFFFFF, 0x7FFFFFFF),
                                OverLimit("PNG: Invalid IHDR data (Image height exceeds user limit in IHDR)")},
                    HostileCase{"JpegOf20000Square", hostile::JpegFrame(20000, 20000),
                                OverLimit("JPEG: width 20000 is above the width limit of 16384")},
                    HostileCase{"JpegOf65535Square", hostile::JpegFrame(65535, 65535),
                                OverLimit("JPEG: Maximum supported image dimension is 65500 pixels")},
                    HostileCase{"RunLengthTgaOf65535Square", hostile::RunLengthTga(65535, 65535),
                                BadData("TGA: 2560 bytes of run-length data cannot hold 65535 x 65535 pixels")},
                    HostileCase{"RunLengthTgaWiderThanTheLimit", hostile::RunLengthTga(16385, 1),
                                OverLimit("TGA: width 16385 is above the width limit of 16384")},
                    HostileCase{"PpmTwoTo30Square", hostile::PpmHeader(1 << 30, 1 << 30),
                                BadData("PPM: 1073741824 x 1073741824 pixels need more than the 8 bytes left")},
                    HostileCase{"PpmOfTheLargestSides", hostile::PpmHeader(0x7FFFFFFF, 0x7FFFFFFF),
                                BadData("PPM: 2147483647 x 2147483647 pixels need more than the 8 bytes left")}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// At 16384 x 16384 the index buffer is 268435456 bytes, four times kPeakBudget, so the growth
// check passes only if the stream leaves almost all of those pages unwritten.
TEST(RunLengthBmp, StreamEndingAtOnceCostsOnlyWhatItWrites) {
  // The largest bitmap the limits allow, 16384 x 16384 indices, from 1080 bytes: the buffer is
  // fresh zero pages, and the stream writes none of them.
  const Bytes file = hostile::RunLengthBmp(16384, 16384);
  PeakMemory peak;
  ASSERT_TRUE(peak.Start());
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), &info), S_OK);
  EXPECT_EQ(info.width, 16384u);
  EXPECT_EQ(info.height, 16384u);
  // Only the first and last index are read, so these checks touch no more than the pages holding
  // those two bytes.
  EXPECT_EQ(image.pixels[0], 0);
  EXPECT_EQ(image.pixels[std::size_t{16384} * 16384 - 1], 0);
  EXPECT_LT(peak.Growth(), kPeakBudget);
}

// With kNoReason the sizes fit and S_OK is expected; otherwise the call must return E_FAIL and
// leave this reason.
struct LimitCase {
  const char* name;
  imageio::ImageLimits limits;
  std::uint32_t width, height;
  std::uint64_t bytes;
  Reason reason;  // kNoReason: within the limits
};

class ImageLimitChecks : public testing::TestWithParam<LimitCase> {};

// SetImageLimits changes the limits for the whole process, and ClearFailure drops any reason an
// earlier test left, so a kNoReason case sees only what this call records.
TEST_P(ImageLimitChecks, NameTheFirstLimitExceeded) {
  const LimitCase& c = GetParam();
  imageio::SetImageLimits(c.limits);
  base::ClearFailure();
  // "PNG" only prefixes the reason text, and bytes is checked as given, not derived from width and
  // height: the Memory case passes 10001 for 10 x 10.
  EXPECT_EQ(imageio::CheckImageLimits("PNG", c.width, c.height, c.bytes), c.reason == kNoReason ? S_OK : E_FAIL);
  EXPECT_EQ(LastReason(), c.reason);
  // The other tests quote the 16384 limits in their reasons, so the defaults must come back; every
  // check above is an EXPECT, so this line runs even when one fails.
  imageio::SetImageLimits(imageio::kDefaultImageLimits);
}

constexpr imageio::ImageLimits kDefaults = imageio::kDefaultImageLimits;
// The fields run width, height, pixels, bytes: 100 x 30 is exactly 3000 pixels and passes, 100 x
// 31 is 3100 and is refused.
constexpr imageio::ImageLimits kSmall{100, 50, 3000, 10000};

// The default memory limit is exactly an RGBA chain of 16384 square: levels of 4^15, 4^14, ...,
// 4^1 bytes sum to (4^16 - 4) / 3 = 1431655764. The last case breaks all four limits and only the
// width is named, so width is checked first.
INSTANTIATE_TEST_SUITE_P(
    Limits, ImageLimitChecks,
    testing::Values(
        LimitCase{"DefaultsHoldAnRgbaChainOf16384Square", kDefaults, 16384, 16384, 1431655764, kNoReason},
        LimitCase{"DefaultsRefuseAByteMore", kDefaults, 16384, 16384, 1431655765,
                  OverLimit("PNG: 16384 x 16384 pixels take 1431655765 bytes, above the memory limit of 1431655764")},
        LimitCase{"DefaultsRefuseAWiderImage", kDefaults, 16385, 1, 0,
                  OverLimit("PNG: width 16385 is above the width limit of 16384")},
        LimitCase{"AtEveryLimit", kSmall, 100, 30, 10000, kNoReason},
        LimitCase{"Width", kSmall, 101, 1, 0, OverLimit("PNG: width 101 is above the width limit of 100")},
        LimitCase{"Height", kSmall, 1, 51, 0, OverLimit("PNG: height 51 is above the height limit of 50")},
        LimitCase{"Pixels", kSmall, 100, 31, 0, OverLimit("PNG: 100 x 31 pixels are above the pixel limit of 3000")},
        LimitCase{"Memory", kSmall, 10, 10, 10001,
                  OverLimit("PNG: 10 x 10 pixels take 10001 bytes, above the memory limit of 10000")},
        LimitCase{"WidthBeforeTheRest", kSmall, 101, 51, 99999,
                  OverLimit("PNG: width 101 is above the width limit of 100")}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

}  // namespace
