// The .astc file: a header made for a texture reads back as its row and size, the blocks decode
// through the RGBA doors as the library decodes them, and a hostile table of damaged files is
// refused with its reason.
#include "imageio/astc_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "astc/astc.h"
#include "imageio/any_image.h"
#include "pixel/format_table.h"
#include "pixel/rgba_doors.h"
#include "tests/support/image_bytes.h"
#include "tests/support/refusal_reason.h"

namespace {

// Encodes a 13 x 9 picture as ASTC 6x5 blocks behind a header from MakeAstcHeader, reads the file
// with ReadAnyImage, and checks the format code, sides, single level and face it reports. It also
// checks that decoding the image's box through the RGBA doors gives the same bytes as
// astc::DecodeImage on the raw blocks. Header making is checked separately: a non-ASTC format, or
// a side too large for the 24-bit field, is refused with a message. A table of damaged copies of
// the plain file, each with some bytes overwritten and then cut or zero-grown, must fail with the
// exact reason LastReason reports.
constexpr std::uint32_t kWidth = 13, kHeight = 9;  // 3 x 2 blocks of 6x5, partial on both edges

// A 13 x 9 picture in ASTC 6x5 as an .astc file.
Bytes Plain() {
  // Each channel c of texel i gets i * (7 + 40c) + 30c, wrapped to a byte, so the four channels
  // and neighbouring texels all differ and a channel swap or misplaced texel would change the
  // decoded result.
  Bytes rgba;
  for (std::uint32_t i = 0; i < kWidth * kHeight; ++i)
    for (std::uint32_t c = 0; c < 4; ++c) rgba.push_back(static_cast<std::uint8_t>(i * (7 + 40 * c) + 30 * c));
  std::array<std::uint8_t, imageio::kAstcHeaderBytes> header;
  // MakeAstcHeader and EncodeImage report success as an empty string and failure as a message, so
  // these expectations print the message if building the file fails.
  EXPECT_EQ(imageio::MakeAstcHeader(pixel::AstcFormatCode(6, 5), kWidth, kHeight, &header), "");
  Bytes file(header.begin(), header.end());
  // 13 x 9 in 6x5 blocks rounds up to 3 x 2 = 6 blocks of 16 bytes, so 96 bytes of blocks follow
  // the 16-byte header.
  Bytes blocks(astc::EncodedBytes({6, 5}, kWidth, kHeight));
  EXPECT_EQ(astc::EncodeImage({rgba.data(), kWidth, kHeight, kWidth * 4}, {6, 5}, {}, blocks.data(), blocks.size()),
            "");
  file.insert(file.end(), blocks.begin(), blocks.end());
  return file;
}

TEST(AstcFile, ReadsBackAndDecodesThroughTheDoorsAsTheLibraryDoes) {
  const Bytes file = Plain();
  // 16 header bytes plus 6 blocks of 16 bytes gives 112 bytes; the damaged cases below rely on
  // this layout.
  ASSERT_EQ(file.size(), 16u + 6 * 16);
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK) << LastReason();
  EXPECT_EQ(static_cast<std::uint32_t>(image.info.format), pixel::AstcFormatCode(6, 5));
  EXPECT_EQ(image.info.width, kWidth);
  EXPECT_EQ(image.info.height, kHeight);
  EXPECT_EQ(image.info.mipLevels, 1u);
  EXPECT_EQ(image.faces, 1u);
  Bytes doors(kWidth * kHeight * 4), library(kWidth * kHeight * 4);
  ASSERT_EQ(pixel::DecodeToRgba8(image.Box(0, 0), doors.data(), kWidth * 4), "");
  // The library decodes the bytes after the 16-byte header directly, with the same 6x5 block size,
  // sides and row pitch, giving a reference that does not go through ReadAnyImage or the doors.
  ASSERT_EQ(
      astc::DecodeImage(file.data() + 16, file.size() - 16, {6, 5}, false, kWidth, kHeight, library.data(), kWidth * 4),
      "");
  EXPECT_EQ(doors, library);
}

TEST(AstcFile, HeadersOnlyForAstcAndSidesThe24BitFieldsHold) {
  std::array<std::uint8_t, imageio::kAstcHeaderBytes> header;
  EXPECT_EQ(imageio::MakeAstcHeader(pixel::kFormatBc7, 4, 4, &header), "an .astc file holds ASTC blocks only");
  // 1 << 24 is 16777216, one past what three bytes can hold, so it is refused while 0xFFFFFF below
  // is accepted.
  EXPECT_EQ(imageio::MakeAstcHeader(pixel::kFormatAstc4x4, 1u << 24, 4, &header),
            "an .astc file holds sides from 1 to 16777215 texels, not 16777216x4");
  EXPECT_EQ(imageio::MakeAstcHeader(pixel::kFormatAstc12x12, 0xFFFFFF, 1, &header), "");
  // After the four leading bytes come the block sides 12, 12, 1, then width, height and depth as
  // three-byte little-endian fields: 0xFFFFFF, then 1, then 1.
  EXPECT_EQ(Bytes(header.begin(), header.end()),
            (Bytes{0x13, 0xAB, 0xA1, 0x5C, 12, 12, 1, 0xFF, 0xFF, 0xFF, 1, 0, 0, 1, 0, 0}));
}

// ---- hostile files ----

struct Damage {
  const char* name;
  std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // (offset, value) set in the plain file
  // Bytes are written before the cut, so offsets must fall inside the 112-byte plain file.
  std::size_t keep;                                         // bytes the file is cut to (or grown to, with zeros)
  Reason reason;
};

class DamagedAstc : public testing::TestWithParam<Damage> {};

TEST_P(DamagedAstc, IsRefusedWithItsReason) {
  const Damage& c = GetParam();
  Bytes file = Plain();
  // Offsets index the full plain file; resizing afterwards means a cut can drop a written byte but
  // never makes the write go out of range.
  for (const auto& [at, value] : c.bytes) file[at] = value;
  file.resize(c.keep);
  imageio::AnyImage image;
  EXPECT_TRUE(FAILED(imageio::ReadAnyImage(file, &image)));
  EXPECT_EQ(LastReason(), c.reason);
}

// The plain file's length, used as keep when a case only overwrites bytes.
constexpr std::size_t kWhole = 16 + 6 * 16;

// Offsets 4 to 6 are the block sides, 7 and 10 the low bytes of width and height, 13 the low byte
// of depth. Depth 0 is refused as an unsupported volume, not as bad data. For LargestSides,
// 16777215 / 6 rounds up to 2796203 and 16777215 / 5 to 3355443 blocks. Their product times 16
// bytes gives 150119996526864, which overflows 32 bits, so the size check must be done in wider
// arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedAstc,
    testing::Values(
        Damage{"ShortHeader", {}, 10, BadData("ASTC: file ends inside the header (10 of 16 bytes)")},
        Damage{"MagicOnly", {}, 4, BadData("ASTC: file ends inside the header (4 of 16 bytes)")},
        Damage{"NoSuchBlockSize", {{4, 7}, {5, 7}}, kWhole, BadData("ASTC: 7x7 is not a block size of the format")},
        Damage{"ZeroBlock", {{4, 0}}, kWhole, BadData("ASTC: 0x5 is not a block size of the format")},
        Damage{"TransposedBlock", {{4, 5}, {5, 6}}, kWhole, BadData("ASTC: 5x6 is not a block size of the format")},
        Damage{
            "ThreeDBlocks", {{6, 3}}, kWhole, Unsupported("ASTC: 3D blocks (6x5x3) are not supported; 2D images only")},
        Damage{"ZeroWidth", {{7, 0}}, kWhole, BadData("ASTC: a 0 x 9 image has no texels")},
        Damage{"ZeroHeight", {{10, 0}}, kWhole, BadData("ASTC: a 13 x 0 image has no texels")},
        Damage{"Volume", {{13, 2}}, kWhole, Unsupported("ASTC: volumes (depth 2) are not supported; 2D images only")},
        Damage{
            "DepthZero", {{13, 0}}, kWhole, Unsupported("ASTC: volumes (depth 0) are not supported; 2D images only")},
        Damage{"BlocksCut",
               {},
               kWhole - 1,
               BadData("ASTC: 95 bytes of blocks, not the 96 a 13 x 9 image in 6x5 blocks takes")},
        Damage{"HeaderOnly", {}, 16, BadData("ASTC: 0 bytes of blocks, not the 96 a 13 x 9 image in 6x5 blocks takes")},
        Damage{"TrailingBytes",
               {},
               kWhole + 16,
               BadData("ASTC: 112 bytes of blocks, not the 96 a 13 x 9 image in 6x5 blocks takes")},
        // The largest sides the header holds: the size is worked out without overflow and nothing is
        // allocated for it.
        Damage{"LargestSides",
               {{7, 0xFF}, {8, 0xFF}, {9, 0xFF}, {10, 0xFF}, {11, 0xFF}, {12, 0xFF}},
               kWhole,
               BadData("ASTC: 96 bytes of blocks, not the 150119996526864 a 16777215 x 16777215 image in 6x5 blocks "
                       "takes")}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
