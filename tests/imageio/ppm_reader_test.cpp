/*
 * Checks the PPM reader on byte strings built here. Accepted pixmaps, both raw (P6) and text (P3),
 * must decode to X8R8G8B8 pixels that the reader owns, four bytes a pixel, with each sample
 * rescaled to 0..255. Refused input must return E_FAIL with an exact recorded reason, or with no
 * reason for greymaps the reader does not claim. Both suites run a table of named cases. Read
 * passes the byte count as 32 bits, and PixelBytes slices one pixel out of the reader's buffer.
 */
#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/readers.h"
#include "tests/support/image_bytes.h"

namespace {

HRESULT Read(imageio::LoadedImage& image, const Bytes& data) {
  return imageio::ReadPpm(image, data.data(), static_cast<std::uint32_t>(data.size()));
}

// Pixel i as the bytes blue, green, red, X.
Bytes PixelBytes(const imageio::LoadedImage& image, std::uint32_t i) {
  // Pixel i starts at byte 4 * i because Decodes checks that the pitch is the width times 4, so
  // rows carry no padding between them.
  return Bytes(image.pixels + 4 * i, image.pixels + 4 * i + 4);
}

struct PpmCase {
  const char* name;
  std::string file;
  std::vector<Bytes> pixels;  // expected blue, green, red, 0xFF per pixel
};

class PpmAccepted : public testing::TestWithParam<PpmCase> {};

TEST_P(PpmAccepted, Decodes) {
  const PpmCase& c = GetParam();
  imageio::LoadedImage image;
  // ASSERT rather than EXPECT: if the read fails, the checks on fields and pixels below would have
  // nothing valid to look at.
  ASSERT_EQ(Read(image, Text(c.file)), S_OK);
  EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(image.ownsPixels, 1u);
  EXPECT_EQ(image.pitch, static_cast<std::uint32_t>(image.right) * 4);
  // right and bottom act as width and height here. Their product must match the expected pixel
  // count before the loop indexes the buffer, so a wrong size stops the test instead of reading
  // beyond the pixels.
  ASSERT_EQ(static_cast<std::size_t>(image.right * image.bottom), c.pixels.size());
  for (std::uint32_t i = 0; i < c.pixels.size(); ++i) EXPECT_EQ(PixelBytes(image, i), c.pixels[i]) << "pixel " << i;
}

// Files store red, green, blue, but pixels hold blue, green, red, so each expectation is the
// file's triple reversed. Samples scale as sample * 255 / maximum, truncated: 8 at maximum 15
// gives 136, and 500 at maximum 1000 gives 127.5, kept as 127. 4000000000 * 255 needs more than 32
// bits. A text sample of 300 above maximum 255 becomes 255.
INSTANTIATE_TEST_SUITE_P(
    Files, PpmAccepted,
    testing::Values(
        PpmCase{"RawMax255Unchanged",
                std::string("P6 2 1 255\n") + "\x01\x02\x03\xFD\xFE\xFF",
                {{3, 2, 1, 0xFF}, {0xFF, 0xFE, 0xFD, 0xFF}}},
        PpmCase{"RawMax15Scaled", std::string("P6\n1 1\n15\n") + std::string("\x0F\x08\x00", 3), {{0, 136, 255, 0xFF}}},
        PpmCase{"RawCarriageReturnLineFeed", std::string("P6 1 1 255\r\n") + "\x0A\x0B\x0C", {{12, 11, 10, 0xFF}}},
        PpmCase{"TextMax1000", "P3 1 1 1000 1000 500 0", {{0, 127, 255, 0xFF}}},
        PpmCase{"TextTrailingGarbageIgnored", "P3 1 1 255 1 2 3 junk!", {{3, 2, 1, 0xFF}}},
        PpmCase{"CommentsAfterMagicAndBetweenSizes",
                "P3# made by hand\n2 # width\n1\n255\n1 2 3 4 5 6",
                {{3, 2, 1, 0xFF}, {6, 5, 4, 0xFF}}},
        PpmCase{"TextSampleAboveMaximumIsClamped", "P3 1 1 255 0 300 0", {{0, 255, 0, 0xFF}}},
        PpmCase{"LargeMaximumScaledIn64Bits", "P3 1 1 4000000000 4000000000 2000000000 0", {{0, 127, 255, 0xFF}}}),
    [](const testing::TestParamInfo<PpmCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::string file;
  Reason reason;
};

class PpmRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(PpmRefused, WithEFailAndItsReason) {
  imageio::LoadedImage image;
  // Clears any reason left by an earlier test, so the kNoReason cases see only what this one read
  // recorded.
  base::ClearFailure();
  EXPECT_EQ(Read(image, Text(GetParam().file)), E_FAIL);
  EXPECT_EQ(LastReason(), GetParam().reason);
}

// NumberAbove32Bits uses 4294967296, one past the largest 32-bit value. In HugeSingleRow,
// 1431655765 pixels of 3 bytes come to 4294967295 bytes, yet the refusal is still given in terms
// of the bytes left after the header.
INSTANTIATE_TEST_SUITE_P(
    Files, PpmRefused,
    testing::Values(
        RefusedCase{"GreyRaw", "P5 1 1 255 \x01", kNoReason},  // not a pixmap: the chain names it
        RefusedCase{"GreyText", "P2 1 1 255 1", kNoReason},
        RefusedCase{"MagicOnly", "P6", BadData("PPM: file ends inside the header")},
        RefusedCase{"ZeroWidth", "P3 0 1 255 1 2 3", BadData("PPM: the width is 0")},
        RefusedCase{"ZeroHeight", "P3 1 0 255 1 2 3", BadData("PPM: the height is 0")},
        RefusedCase{"ZeroMaximum", "P3 1 1 0 1 2 3", BadData("PPM: the maximum is 0")},
        RefusedCase{"LetterInNumber", "P3 1x 1 255 1 2 3", BadData("PPM: byte 0x78 inside the width is not a digit")},
        RefusedCase{"CommentToTheEnd", "P3 1 1 # no line feed", BadData("PPM: file ends inside a comment")},
        RefusedCase{"RawMaximumAbove255", "P6 1 1 256 \x01\x02\x03\x04\x05\x06",
                    Unsupported("PPM: raw samples with maximum 256 (two bytes each) are not supported")},
        RefusedCase{"RawOneByteShort", std::string("P6 2 1 255\n") + "\x01\x02\x03\x04\x05",
                    BadData("PPM: file ends after 1 of 2 pixels")},
        RefusedCase{"TextOneSampleShort", "P3 2 1 255 1 2 3 4 5", BadData("PPM: file ends after 1 of 2 pixels")},
        RefusedCase{"NumberAbove32Bits", "P3 4294967296 1 255 1 2 3",
                    OverLimit("PPM: the width does not fit in 32 bits")},
        RefusedCase{"PixelCountBeyondTheData", "P6 65535 65535 255\n\x01\x02\x03",
                    BadData("PPM: 65535 x 65535 pixels need more than the 8 bytes left")},
        RefusedCase{"HugeSingleRow", "P6 1431655765 1 255\n\x01\x02\x03",
                    BadData("PPM: 1431655765 x 1 pixels need more than the 8 bytes left")},
        RefusedCase{"LetterInASample", "P3 1 1 255 1 2 b",
                    BadData("PPM: byte 0x62 inside the blue sample is not a digit")}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
