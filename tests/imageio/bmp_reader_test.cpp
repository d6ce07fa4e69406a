/*
 * Builds DIB and BMP byte strings in memory and feeds them to ReadDib and ReadBmpFile, checking
 * the LoadedImage each fills: format, pitch, row order, palette, and whether pixels and palette
 * are owned buffers or point into the input. DibLayout holds the info-header fields, MakeDib lays
 * them out with an optional colour table and pixel bytes, and MakeBmpFile puts the 14-byte file
 * header in front. Refusals are checked by the returned HRESULT and the reason LastReason gives,
 * with base::ClearFailure called first in the table tests. The run-length cases decode a 6 x 4
 * image and compare each row from top to bottom.
 */
#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/readers.h"
#include "tests/support/image_bytes.h"

namespace {

// Field order matters: the tests use brace lists that set width, height, bit count, then
// compression and colours used. A negative height makes the rows top-down.
struct DibLayout {
  std::int32_t width;
  std::int32_t height;
  std::uint16_t bitCount;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  // Only 40, 56 or more write real fields; MakeDib pads a larger size with zeros and cuts a
  // smaller one short.
  std::uint32_t headerSize = 40;
  std::uint16_t planes = 1;
  // Written after the 40 standard bytes only when headerSize is at least 56, which is where the 16
  // mask bytes end.
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

// Writes the fields in info-header order: size, width, height, planes, bit count, compression,
// then three zero words, colours used and one more zero word, which is 40 bytes. The colour table
// and pixel bytes follow directly, with no gap.
Bytes MakeDib(const DibLayout& s, const Bytes& colorTable, const Bytes& pixels) {
  Bytes b;
  Put32(b, s.headerSize);
  Put32(b, static_cast<std::uint32_t>(s.width));
  Put32(b, static_cast<std::uint32_t>(s.height));
  Put16(b, s.planes);
  Put16(b, s.bitCount);
  Put32(b, s.compression);
  for (int i = 0; i < 3; ++i) Put32(b, 0);  // image size, resolutions
  Put32(b, s.colorsUsed);
  Put32(b, 0);
  if (s.headerSize >= 56)
    for (std::uint32_t m : s.masks) Put32(b, m);
  // Pads to a larger declared size with zeros, or truncates the 40 bytes when the size is below
  // 40, so a 12- or 20-byte header really is that short.
  b.resize(s.headerSize, 0);
  Append(b, colorTable);
  Append(b, pixels);
  return b;
}

// The declared file size is 14 plus the DIB length, plus extraFileSize. Extra bytes make the
// header claim more data than is present.
Bytes MakeBmpFile(const Bytes& dib, std::uint32_t extraFileSize = 0) {
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<std::uint32_t>(14 + dib.size()) + extraFileSize);
  // Both reserved 16-bit fields in one zero word; the word after it is the pixel-data offset, also
  // left zero here.
  Put32(b, 0);
  Put32(b, 0);
  Append(b, dib);
  return b;
}

// RGBQUAD entries (blue, green, red, reserved) with red = i * 10 + 1.
Bytes GreyTable(std::uint32_t entries) {
  // For 300 entries, red for entry 255 is 2551, which becomes 247 when stored as a byte; the
  // cut-to-256 test compares against that wrapped value.
  Bytes t;
  for (std::uint32_t i = 0; i < entries; ++i) {
    Put8(t, 200);
    Put8(t, 100);
    Put8(t, i * 10 + 1);
    Put8(t, 0);
  }
  return t;
}

// Each stored row is row * 16 + i for its 15 pixel bytes, then a 0xEE pad byte that must never
// show up inside the 15-byte rows read back.
TEST(BmpReader, BottomUp24BitReversesRowsAndPadsPitch) {
  // Width 5: 15 bytes a row, stored in 16.
  Bytes pixels;
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < 15; ++i) Put8(pixels, row * 16 + i);
    Put8(pixels, 0xEE);
  }
  const Bytes file = MakeBmpFile(MakeDib({5, 3, 24}, {}, pixels));
  imageio::LoadedImage image;
  ASSERT_EQ(imageio::ReadBmpFile(image, file.data(), static_cast<std::uint32_t>(file.size())), S_OK);
  EXPECT_EQ(image.format, D3DFMT_R8G8B8);
  EXPECT_EQ(image.pitch, 16u);
  EXPECT_EQ(image.right, 5);
  EXPECT_EQ(image.bottom, 3);
  // Bottom-up rows are reversed into a buffer the image owns, unlike the top-down 32-bit case
  // below.
  EXPECT_EQ(image.ownsPixels, 1u);
  EXPECT_EQ(RowOf(image, 2, 15), Bytes(pixels.begin(), pixels.begin() + 15));  // first stored row is the bottom
  // Image row 0 is the last stored row, which starts at byte 32 of the pixel data.
  EXPECT_EQ(RowOf(image, 0, 15), Bytes(pixels.begin() + 32, pixels.begin() + 47));
}

// With no colour table, the pixels start right after the 40-byte header. Top-down rows need no
// reordering, so the image points into the caller's bytes, and those bytes must outlive it.
TEST(BmpReader, TopDown32BitPointsIntoTheData) {
  const Bytes dib = MakeDib({2, -2, 32}, {}, Repeat(7, 16));
  imageio::LoadedImage image;
  ASSERT_EQ(imageio::ReadDib(image, dib.data(), static_cast<std::uint32_t>(dib.size())), S_OK);
  EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(image.ownsPixels, 0u);
  EXPECT_EQ(image.pixels, dib.data() + 40);
  // Two 32-bit pixels give 8 bytes, already a multiple of 4.
  EXPECT_EQ(image.pitch, 8u);
}

TEST(BmpReader, TopDown4BitIsDecodedIntoItsOwnBuffer) {
  // Each row's three nibbles take 2 bytes, padded to 4. Bytes 0x12, 0x30 give indices 1, 2, 3, and
  // 0x45, 0x60 give 4, 5, 6.
  const Bytes dib = MakeDib({3, -2, 4}, GreyTable(16), {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0});
  imageio::LoadedImage image;
  ASSERT_EQ(imageio::ReadDib(image, dib.data(), static_cast<std::uint32_t>(dib.size())), S_OK);
  EXPECT_EQ(image.format, D3DFMT_P8);
  // Four-bit indices are widened to one byte per pixel in P8, so the image needs its own buffer
  // even for top-down rows.
  EXPECT_EQ(image.ownsPixels, 1u);
  EXPECT_EQ(RowOf(image, 0, 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(RowOf(image, 1, 3), (Bytes{4, 5, 6}));
}

TEST(BmpReader, OneBitRowsOfWidth33TakeEightBytesAndWidenToIndexBytes) {
  Bytes pixels = {0x80, 0, 0, 0, 0x80, 0, 0, 0};  // pixel 0 and pixel 32 set
  const Bytes dib = MakeDib({33, 1, 1}, GreyTable(2), pixels);
  imageio::LoadedImage image;
  ASSERT_EQ(imageio::ReadDib(image, dib.data(), static_cast<std::uint32_t>(dib.size())), S_OK);
  // The stored row is 33 bits, rounded up to 8 bytes. After widening, the pitch is 33 index bytes
  // rounded up to a multiple of 4, which is 36.
  EXPECT_EQ(image.pitch, 36u);
  Bytes expected(33, 0);
  expected[0] = expected[32] = 1;
  EXPECT_EQ(RowOf(image, 0, 33), expected);
}

TEST(BmpReader, FourBitRowsOfWidth9TakeEightBytes) {
  const Bytes dib =
      MakeDib({9, 2, 4}, GreyTable(16), {0x01, 0x23, 0x45, 0x67, 0x80, 0, 0, 0, 0xFE, 0xDC, 0xBA, 0x98, 0x70, 0, 0, 0});
  imageio::LoadedImage image;
  ASSERT_EQ(imageio::ReadDib(image, dib.data(), static_cast<std::uint32_t>(dib.size())), S_OK);
  // Nine widened index bytes round up to a pitch of 12.
  EXPECT_EQ(image.pitch, 12u);
  EXPECT_EQ(RowOf(image, 1, 9), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(RowOf(image, 0, 9), (Bytes{15, 14, 13, 12, 11, 10, 9, 8, 7}));
}

// Table entries are blue, green, red, so entry 1 has blue 200, green 100 and red 11. The reader's
// palette always has 256 entries with flags 0xFF.
TEST(BmpReader, TwoColourTableLeavesTheRestOpaqueWhite) {
  const Bytes dib = MakeDib({1, 1, 1}, GreyTable(2), Repeat(0, 4));
  imageio::LoadedImage image;
  ASSERT_EQ(imageio::ReadDib(image, dib.data(), static_cast<std::uint32_t>(dib.size())), S_OK);
  ASSERT_NE(image.palette, nullptr);
  EXPECT_EQ(image.ownsPalette, 1u);
  const PALETTEENTRY e1 = image.palette[1];
  EXPECT_EQ((Bytes{e1.peRed, e1.peGreen, e1.peBlue, e1.peFlags}), (Bytes{11, 100, 200, 0xFF}));
  // Entries past the two given in the file are filled with opaque white.
  for (int i = 2; i < 256; ++i) {
    const PALETTEENTRY e = image.palette[i];
    ASSERT_EQ((Bytes{e.peRed, e.peGreen, e.peBlue, e.peFlags}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF})) << i;
  }
}

TEST(BmpReader, ColourTableAbove256EntriesIsSkippedPastAndCutTo256) {
  // Colours used is 300, so the pixel byte 42 is found only after all 1200 table bytes are
  // skipped. The palette itself keeps just the first 256 entries.
  const Bytes dib = MakeDib({1, 1, 8, 0, 300}, GreyTable(300), {42, 0, 0, 0});
  imageio::LoadedImage image;
  ASSERT_EQ(imageio::ReadDib(image, dib.data(), static_cast<std::uint32_t>(dib.size())), S_OK);
  EXPECT_EQ(RowOf(image, 0, 1), Bytes{42});
  EXPECT_EQ(image.palette[255].peRed, static_cast<std::uint8_t>(255 * 10 + 1));
}

TEST(BmpReader, SixteenBitsGiveX1R5G5B5AndBitFieldsGiveR5G6B5) {
  // Compression 0 at 16 bits gives the default 5-5-5 layout. Compression 3 needs masks, so the
  // header is made 108 bytes to hold them.
  const Bytes plain = MakeDib({2, 1, 16}, {}, Repeat(1, 4));
  DibLayout fields{2, 1, 16, 3};
  fields.headerSize = 108;
  fields.masks[0] = 0xF800;
  fields.masks[1] = 0x7E0;
  fields.masks[2] = 0x1F;
  const Bytes masked = MakeDib(fields, {}, Repeat(1, 4));
  imageio::LoadedImage a, b;
  ASSERT_EQ(imageio::ReadDib(a, plain.data(), static_cast<std::uint32_t>(plain.size())), S_OK);
  ASSERT_EQ(imageio::ReadDib(b, masked.data(), static_cast<std::uint32_t>(masked.size())), S_OK);
  EXPECT_EQ(a.format, D3DFMT_X1R5G5B5);
  EXPECT_EQ(b.format, D3DFMT_R5G6B5);
}

struct BitFieldCase {
  std::uint16_t bitCount;
  std::uint32_t red, green, blue, alpha;
  // Takes a D3DFORMAT value when the masks are accepted.
  std::int32_t format;  // 0: refused
  Reason reason = {};   // of a refusal
};

class BmpBitFields : public testing::TestWithParam<BitFieldCase> {};

TEST_P(BmpBitFields, MasksChooseTheFormat) {
  const BitFieldCase c = GetParam();
  DibLayout layout{1, 1, c.bitCount, 3};
  layout.headerSize = 108;
  layout.masks[0] = c.red;
  layout.masks[1] = c.green;
  layout.masks[2] = c.blue;
  layout.masks[3] = c.alpha;
  const Bytes dib = MakeDib(layout, {}, Repeat(0, 4));
  imageio::LoadedImage image;
  // Clears any reason left by an earlier test, so LastReason reflects only this read.
  base::ClearFailure();
  const HRESULT hr = imageio::ReadDib(image, dib.data(), static_cast<std::uint32_t>(dib.size()));
  if (c.format == 0) {
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(LastReason(), c.reason);
  } else {
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(image.format, c.format);
  }
}

// A 16-bit case with 0xFF as the red, green and blue masks and 0xFF00 as alpha reads as luminance
// with alpha (A8L8). In the 8-bit case, colours used is 0, so a 256-entry table (1024 bytes) is
// expected, but only the 108-byte header and 4 pixel bytes are present.
INSTANTIATE_TEST_SUITE_P(
    Table, BmpBitFields,
    testing::Values(
        BitFieldCase{32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
        BitFieldCase{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
        BitFieldCase{24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
        BitFieldCase{16, 0xFF, 0xFF, 0xFF, 0xFF00, D3DFMT_A8L8},
        BitFieldCase{16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
        BitFieldCase{16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
        BitFieldCase{16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
        BitFieldCase{16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
        BitFieldCase{16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
        BitFieldCase{32, 0xFF, 0xFF00, 0xFF0000, 0, 0,  // blue and red swapped
                     Unsupported("DIB: bit-field masks 000000FF 0000FF00 00FF0000 00000000 at 32 bits are not "
                                 "supported")},
        // Bit fields need 16 bits or more; at 8 bits the colour table comes first.
        BitFieldCase{8, 0xE0, 0x1C, 0x3, 0, 0, BadData("DIB: colour table of 256 entries runs past the data")}));

struct RefusedCase {
  const char* name;
  DibLayout layout;
  std::size_t pixelBytes;
  HRESULT result;
  Reason reason;
};

class BmpRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(BmpRefused, WithTheExpectedCodeAndReason) {
  const RefusedCase c = GetParam();
  // Indexed bit counts get a full table of 2 to the bit count entries, so each case fails on the
  // field it targets rather than on a missing table.
  const Bytes dib =
      MakeDib(c.layout, c.layout.bitCount <= 8 ? GreyTable(1u << c.layout.bitCount) : Bytes{}, Repeat(0, c.pixelBytes));
  imageio::LoadedImage image;
  base::ClearFailure();
  EXPECT_EQ(imageio::ReadDib(image, dib.data(), static_cast<std::uint32_t>(dib.size())), c.result);
  EXPECT_EQ(LastReason(), c.reason);
}

DibLayout WithHeaderSize(DibLayout s, std::uint32_t headerSize) {
  s.headerSize = headerSize;
  return s;
}
DibLayout WithPlanes(DibLayout s, std::uint16_t planes) {
  s.planes = planes;
  return s;
}

// Bottom-up 4 x 3 at 24 bits needs 12 bytes a row, 36 in all. Top-down at 32 bits needs 16 a row,
// 48 in all. For 0x7FFFFFFF rows of 16 bytes, the size 34359738352 exceeds 32 bits. INT32_MIN has
// no positive int32 counterpart. 0x40000000 table entries of 4 bytes is 2^32. A row of 0x7FFFFFFF
// 32-bit pixels also passes 4 GiB. JPEG compression is the only case here that gives E_NOTIMPL.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRefused,
    testing::Values(
        RefusedCase{"BitFieldsWithPlainHeader",
                    {1, 1, 16, 3},
                    4,
                    E_FAIL,
                    Unsupported("DIB: bit fields after a 40-byte info header are not supported")},
        RefusedCase{"TwoPlanes", WithPlanes({1, 1, 24}, 2), 4, E_FAIL, BadData("DIB: plane count 2 is not 1")},
        RefusedCase{"HeaderBelow40", WithHeaderSize({1, 1, 24}, 12), 4, E_FAIL,
                    Unsupported("DIB: 12-byte core info headers are not supported")},
        RefusedCase{
            "TopDownRle8", {1, -1, 8, 1}, 4, E_FAIL, BadData("DIB: top-down rows cannot be run-length encoded")},
        RefusedCase{
            "JpegInside", {1, 1, 24, 4}, 4, E_NOTIMPL, Unsupported("DIB: compression 4 (JPEG) is not supported")},
        RefusedCase{"BitCount2", {1, 1, 2}, 4, E_FAIL, Unsupported("DIB: bit count 2 is not supported")},
        RefusedCase{"ZeroWidth", {0, 1, 24}, 4, E_FAIL, BadData("DIB: width 0 is not positive")},
        RefusedCase{"NegativeWidth", {-4, 1, 24}, 16, E_FAIL, BadData("DIB: width -4 is not positive")},
        RefusedCase{"ZeroHeight", {1, 0, 24}, 4, E_FAIL, BadData("DIB: height is 0")},
        RefusedCase{"RowsMissingBottomUp",
                    {4, 3, 24},
                    35,
                    E_FAIL,
                    BadData("DIB: data ends inside the pixel rows (35 of 36 bytes)")},
        RefusedCase{"RowsMissingInPlace",
                    {4, -3, 32},
                    47,
                    E_FAIL,
                    BadData("DIB: data ends inside the pixel rows (47 of 48 bytes)")},
        RefusedCase{"HugeHeightInPlace",
                    {4, -0x7FFFFFFF, 32},
                    64,
                    E_FAIL,
                    BadData("DIB: data ends inside the pixel rows (64 of 34359738352 bytes)")},
        RefusedCase{
            "MostNegativeHeight", {4, INT32_MIN, 32}, 64, E_FAIL, BadData("DIB: height -2147483648 is out of range")},
        RefusedCase{"ColoursUsedBeyondData",
                    {1, 1, 24, 0, 0x40000000},
                    4,
                    E_FAIL,
                    BadData("DIB: colour table of 1073741824 entries runs past the data")},
        // A DIB has no magic number: without a known info header size the bytes are not one, and
        // nothing is said about them.
        RefusedCase{"UnknownHeaderSize", WithHeaderSize({1, 1, 24}, 44), 4, E_FAIL, kNoReason},
        RefusedCase{"WidthBeyond32BitRows",
                    {0x7FFFFFFF, 1, 32},
                    4,
                    E_FAIL,
                    OverLimit("DIB: a row of 2147483647 pixels takes more than 4 GiB")}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(BmpReader, FileSizeLargerThanTheDataIsRefused) {
  const Bytes dib = MakeDib({1, 1, 24}, {}, Repeat(0, 4));
  const Bytes exact = MakeBmpFile(dib), tooLong = MakeBmpFile(dib, 1);
  imageio::LoadedImage a, b;
  EXPECT_EQ(imageio::ReadBmpFile(a, exact.data(), static_cast<std::uint32_t>(exact.size())), S_OK);
  EXPECT_EQ(imageio::ReadBmpFile(b, tooLong.data(), static_cast<std::uint32_t>(tooLong.size())), E_FAIL);
  // 14 file-header bytes, 40 info-header bytes and 4 pixel bytes make 58, while the header claims
  // 59.
  EXPECT_EQ(LastReason(), BadData("BMP: file ends after 58 of the 59 bytes its header gives"));
}

TEST(BmpReader, RefusalsInsideABmpFileNameTheBmpContainer) {
  // The "BM" identifies the file, so even an info header of unknown size is worth a reason.
  const Bytes jpegInside = MakeBmpFile(MakeDib({1, 1, 24, 4}, {}, Repeat(0, 4)));
  // MakeDib cuts the header to 20 bytes, so the file holds only those 20 before the pixels.
  const Bytes oddHeader = MakeBmpFile(MakeDib(WithHeaderSize({1, 1, 24}, 20), {}, Repeat(0, 4)));
  imageio::LoadedImage a, b;
  EXPECT_EQ(imageio::ReadBmpFile(a, jpegInside.data(), static_cast<std::uint32_t>(jpegInside.size())), E_NOTIMPL);
  EXPECT_EQ(LastReason(), Unsupported("BMP: compression 4 (JPEG) is not supported"));
  EXPECT_EQ(imageio::ReadBmpFile(b, oddHeader.data(), static_cast<std::uint32_t>(oddHeader.size())), E_FAIL);
  // In a bare DIB, a 12-byte header is reported as an unsupported core header and a 44-byte one
  // gets no reason. Inside a BMP file, a size of 20 is called bad data below 40.
  EXPECT_EQ(LastReason(), BadData("BMP: info header size 20 is below 40"));
}

// Run-length streams on a 6 x 4 image; output rows listed top to bottom.
struct RleCase {
  const char* name;
  std::uint32_t compression;
  Bytes stream;
  std::vector<Bytes> rows;
};

class BmpRunLength : public testing::TestWithParam<RleCase> {};

TEST_P(BmpRunLength, DecodesToTheExpectedRows) {
  const RleCase& c = GetParam();
  // Compression 1 is RLE8 and needs 8 bits per pixel; compression 2 is RLE4 and needs 4.
  const std::uint16_t bits = c.compression == 1 ? 8 : 4;
  const Bytes dib = MakeDib({6, 4, bits, c.compression}, GreyTable(1u << bits), c.stream);
  imageio::LoadedImage image;
  ASSERT_EQ(imageio::ReadDib(image, dib.data(), static_cast<std::uint32_t>(dib.size())), S_OK);
  // Six index bytes a row, rounded up to a multiple of 4.
  EXPECT_EQ(image.pitch, 8u);
  for (std::uint32_t y = 0; y < 4; ++y) EXPECT_EQ(RowOf(image, y, 6), c.rows[y]) << "row " << y;
}

// First stream, traced: 3 then 9 writes three 9s, 2 then 7 writes two 7s on the bottom row, 0 0
// ends the line, 1 then 5 writes one 5 on the row above, and 0 1 ends the bitmap. Listed top down,
// the rows are zeros, zeros, 5 0 0 0 0 0, then 9 9 9 7 7 0. In RLE4, a run of 5 with byte 0xAB
// writes the nibbles alternately: 10, 11, 10, 11, 10.
INSTANTIATE_TEST_SUITE_P(Streams, BmpRunLength,
                         testing::Values(
                             // Encoded runs, then end of line, from the bottom row up; unwritten pixels are index 0.
                             RleCase{"Rle8RunsAndEndOfLine",
                                     1,
                                     {3, 9, 2, 7, 0, 0, 1, 5, 0, 1},
                                     {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0}, {9, 9, 9, 7, 7, 0}}},
                             // Delta (2 right, 2 up) then end of line: three rows above where the delta began.
                             RleCase{"Rle8DeltaThenEndOfLine",
                                     1,
                                     {1, 1, 0, 2, 2, 2, 1, 2, 0, 0, 1, 3, 0, 1},
                                     {{3, 0, 0, 0, 0, 0}, {0, 0, 0, 2, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}},
                             // Absolute run of 5 nibbles: 3 bytes and one filler byte, then a run continues.
                             RleCase{"Rle4AbsoluteRunIsPadded",
                                     2,
                                     {0, 5, 0x12, 0x34, 0x50, 0xFF, 1, 0x60, 0, 1},
                                     {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}}},
                             RleCase{
                                 "Rle4RunAlternatesNibbles",
                                 2,
                                 {5, 0xAB, 0, 1},
                                 {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {10, 11, 10, 11, 10, 0}}},
                             // A run longer than the row is cut at the row's end; nothing spills into the next row.
                             RleCase{"Rle8RunPastTheRowIsCut",
                                     1,
                                     {200, 4, 0, 0, 2, 8},
                                     {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {8, 8, 0, 0, 0, 0}, {4, 4, 4, 4, 4, 4}}},
                             // A delta far to the right drops the pixels after it; one past the top ends the stream.
                             RleCase{"Rle8DeltaOutsideTheImage",
                                     1,
                                     {0, 2, 250, 0, 3, 1, 0, 0, 0, 2, 0, 9, 2, 2},
                                     {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
                             // Streams cut short (inside a unit, a delta, or a literal run) decode as far as they go.
                             RleCase{"Rle8CutInsideAUnit",
                                     1,
                                     {2, 5, 3},
                                     {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {5, 5, 0, 0, 0, 0}}},
                             RleCase{"Rle8CutInsideALiteral",
                                     1,
                                     {1, 6, 0, 4, 1, 2},
                                     {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 0}}},
                             RleCase{"Rle8CutInsideADelta",
                                     1,
                                     {1, 6, 0, 2, 1},
                                     {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 0}}},
                             // Ending lines past the top stops decoding without touching memory above the image.
                             RleCase{"Rle8EndOfLinePastTheTop",
                                     1,
                                     {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 2},
                                     {{1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}}),
                         [](const testing::TestParamInfo<RleCase>& info) { return std::string(info.param.name); });

}  // namespace
