// The DDS layout the three DDS files of imageio share: every field read from and written to its
// place, checked against headers written field by field in the test support (distinct values in
// every field, so a field at a wrong offset shows).
#include "imageio/dds_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/dds_header.h"

namespace {

DdsTestHeader EveryFieldDistinct() {
  DdsTestHeader s;
  s.flags = 0x11, s.height = 0x12, s.width = 0x13, s.pitchOrLinearSize = 0x14, s.depth = 0x15, s.mipMapCount = 0x16;
  s.pixelFormatFlags = 0x21, s.fourCc = 0x22, s.bitCount = 0x23;
  s.masks[0] = 0x24, s.masks[1] = 0x25, s.masks[2] = 0x26, s.masks[3] = 0x27;
  s.caps = 0x31, s.caps2 = 0x32;
  s.dxgiFormat = 0x41, s.resourceDimension = 0x42, s.miscFlag = 0x43, s.arraySize = 0x44, s.alphaMode = 0x45;
  return s;
}

imageio::DdsHeaderFields FieldsOf(const DdsTestHeader& s) {
  imageio::DdsHeaderFields f;
  f.flags = s.flags, f.height = s.height, f.width = s.width, f.pitchOrLinearSize = s.pitchOrLinearSize;
  f.depth = s.depth, f.mipMapCount = s.mipMapCount;
  f.pixelFormat = {s.pixelFormatFlags, s.fourCc, s.bitCount, {s.masks[0], s.masks[1], s.masks[2], s.masks[3]}};
  f.caps = s.caps, f.caps2 = s.caps2;
  return f;
}

TEST(DdsLayout, ReadsEveryFieldFromItsPlace) {
  const DdsTestHeader header = EveryFieldDistinct();
  const std::vector<std::uint8_t> file = DdsHeaderBytes(header);
  ASSERT_EQ(file.size(), imageio::kDdsDx10HeaderEnd);
  const imageio::DdsHeaderFields read = imageio::ReadDdsHeader(file.data());
  const imageio::DdsHeaderFields want = FieldsOf(header);
  EXPECT_EQ(std::vector<std::uint32_t>({read.flags, read.height, read.width, read.pitchOrLinearSize, read.depth,
                                        read.mipMapCount, read.caps, read.caps2}),
            std::vector<std::uint32_t>({want.flags, want.height, want.width, want.pitchOrLinearSize, want.depth,
                                        want.mipMapCount, want.caps, want.caps2}));
  const imageio::DdsPixelFormat& pf = read.pixelFormat;
  EXPECT_EQ(std::vector<std::uint32_t>(
                {pf.flags, pf.fourCc, pf.bitCount, pf.masks[0], pf.masks[1], pf.masks[2], pf.masks[3]}),
            std::vector<std::uint32_t>({0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}));
  const imageio::DdsDx10Fields dx10 = imageio::ReadDdsDx10Header(file.data());
  EXPECT_EQ(std::vector<std::uint32_t>(
                {dx10.dxgiFormat, dx10.resourceDimension, dx10.miscFlag, dx10.arraySize, dx10.miscFlags2}),
            std::vector<std::uint32_t>({0x41, 0x42, 0x43, 0x44, 0x45}));
}

// Written headers are the field-by-field bytes exactly, the size fields and zero reserved words
// included.
TEST(DdsLayout, WritesEveryFieldToItsPlace) {
  const DdsTestHeader header = EveryFieldDistinct();
  std::vector<std::uint8_t> file(imageio::kDdsDx10HeaderEnd, 0xAA);
  imageio::WriteDdsHeader(FieldsOf(header), file.data());
  imageio::WriteDdsDx10Header({0x41, 0x42, 0x43, 0x44, 0x45}, file.data());
  EXPECT_EQ(file, DdsHeaderBytes(header));
}

TEST(DdsLayout, MagicNeedsItsFourBytes) {
  const std::uint8_t dds[] = {'D', 'D', 'S', ' ', 0};
  const std::uint8_t other[] = {'D', 'D', 'S', '!'};
  EXPECT_TRUE(imageio::HasDdsMagic(dds, 4));
  EXPECT_FALSE(imageio::HasDdsMagic(dds, 3));
  EXPECT_FALSE(imageio::HasDdsMagic(other, 4));
}

}  // namespace
