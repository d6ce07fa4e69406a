/*
 * Tests the TGA reader by building files byte by byte with MakeTga and passing them to
 * imageio::ReadTga through Read. Each test then checks the LoadedImage's format, pitch, pixel
 * ownership, palette and rows. MakeTga writes the 18-byte header in on-disk order, then the ID
 * bytes, the colour map and the pixels, so pixel data starts at 18 + idLength + map size.
 * Parameterised suites cover each origin descriptor, for both plain and run-length data, and each
 * refused header together with the reason it records. Refusals are read back through LastReason
 * after base::ClearFailure resets it.
 */
#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/readers.h"
#include "tests/support/image_bytes.h"

namespace {

// The tests initialise this positionally as {imageType, width, height, depth, descriptor, mapType,
// firstEntry, mapLength, entryBits, idLength}. For example, {1, 4, 1, 8, 0x20, 1, 10, 4, 16} is a
// colour-mapped 4 x 1 image of 8-bit indices, stored top-down, with 4 sixteen-bit map entries
// starting at entry 10.
struct TgaLayout {
  std::uint8_t imageType;
  std::uint16_t width, height;
  std::uint8_t depth;
  std::uint8_t descriptor = 0;
  std::uint8_t mapType = 0;
  std::uint16_t firstEntry = 0, mapLength = 0;
  std::uint8_t entryBits = 0;
  std::uint8_t idLength = 0;
};

Bytes MakeTga(const TgaLayout& s, const Bytes& map, const Bytes& pixels) {
  Bytes b;
  Put8(b, s.idLength);
  Put8(b, s.mapType);
  Put8(b, s.imageType);
  Put16(b, s.firstEntry);
  Put16(b, s.mapLength);
  Put8(b, s.entryBits);
  // The 32-bit zero fills the header's x and y origin fields, which the tests never set.
  Put32(b, 0);
  Put16(b, s.width);
  Put16(b, s.height);
  Put8(b, s.depth);
  Put8(b, s.descriptor);
  // The ID is idLength copies of 'i', so a file can be cut off inside it, as the ID test does.
  Append(b, Repeat('i', s.idLength));
  Append(b, map);
  Append(b, pixels);
  return b;
}

HRESULT Read(imageio::LoadedImage& image, const Bytes& data) {
  // Narrows the size to 32 bits, which holds for every buffer built here.
  return imageio::ReadTga(image, data.data(), static_cast<std::uint32_t>(data.size()));
}

// Descriptor 0 means bottom-up, so the reader reverses the rows into a buffer it owns. The file's
// first row 1..6 becomes output row 1, and the pitch of 6 is 2 pixels x 3 bytes.
TEST(TgaReader, BottomUp24BitIsCopiedWithRowsReversed) {
  const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2, bottom row first
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, MakeTga({2, 2, 2, 24}, {}, pixels)), S_OK);
  EXPECT_EQ(image.format, D3DFMT_R8G8B8);
  EXPECT_EQ(image.pitch, 6u);
  EXPECT_EQ(image.ownsPixels, 1u);
  EXPECT_EQ(RowOf(image, 0, 6), (Bytes{7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(RowOf(image, 1, 6), (Bytes{1, 2, 3, 4, 5, 6}));
}

// Top-down, left-to-right 32-bit data needs no reordering. The image therefore points into the
// file itself, past the 18-byte header and the 3-byte ID, and owns nothing, so the file must
// outlive the image.
TEST(TgaReader, TopDownLeftToRight32BitIsUsedInPlace) {
  const Bytes file = MakeTga({2, 2, 1, 32, 0x20, 0, 0, 0, 0, 3}, {}, Repeat(9, 8));
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, file), S_OK);
  EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(image.ownsPixels, 0u);
  EXPECT_EQ(image.pixels, file.data() + 18 + 3);
}

// A 3 x 2 grey image stored as 1 2 3 / 4 5 6; output rows for each origin.
struct OriginCase {
  std::uint8_t descriptor;
  Bytes top, bottom;
};

class TgaOrigins : public testing::TestWithParam<OriginCase> {};

TEST_P(TgaOrigins, PlainAndRunLengthAgree) {
  const OriginCase& c = GetParam();
  // Type 3 is plain grey and type 11 is its run-length form; both describe the same 3 x 2 pixels.
  const Bytes plain = MakeTga({3, 3, 2, 8, c.descriptor}, {}, {1, 2, 3, 4, 5, 6});
  // Packets: 0x01 is raw 2 pixels (1, 2), 0x80 is a run of 1 pixel (3), and 0x02 is raw 3 pixels
  // (4, 5, 6). The low 7 bits hold count - 1 and bit 7 marks a run.
  const Bytes encoded = MakeTga({11, 3, 2, 8, c.descriptor}, {}, {0x01, 1, 2, 0x80, 3, 0x02, 4, 5, 6});
  for (const Bytes* file : {&plain, &encoded}) {
    imageio::LoadedImage image;
    ASSERT_EQ(Read(image, *file), S_OK);
    EXPECT_EQ(image.format, D3DFMT_L8);
    EXPECT_EQ(RowOf(image, 0, 3), c.top);
    EXPECT_EQ(RowOf(image, 1, 3), c.bottom);
  }
}

// Bit 0x20 puts the first stored row at the top and bit 0x10 stores each row right to left. 0xCF
// has both bits clear, so it reads like 0x00.
INSTANTIATE_TEST_SUITE_P(Descriptors, TgaOrigins,
                         testing::Values(OriginCase{0x00, {4, 5, 6}, {1, 2, 3}}, OriginCase{0x10, {6, 5, 4}, {3, 2, 1}},
                                         OriginCase{0x20, {1, 2, 3}, {4, 5, 6}}, OriginCase{0x30, {3, 2, 1}, {6, 5, 4}},
                                         OriginCase{0xCF, {4, 5, 6}, {1, 2, 3}}));  // attribute bits ignored

TEST(TgaReader, RunPacket0x85WritesSixEqualPixels) {
  imageio::LoadedImage image;
  // 0x85 is a run (bit 7) with count 5 + 1 = 6, so two bytes fill the whole 6 x 1 row.
  ASSERT_EQ(Read(image, MakeTga({11, 6, 1, 8}, {}, {0x85, 77})), S_OK);
  EXPECT_EQ(image.format, D3DFMT_L8);
  EXPECT_EQ(RowOf(image, 0, 6), Repeat(77, 6));
}

TEST(TgaReader, SixteenBitMapFromEntry10WithAlphaFromTheTopBit) {
  Bytes map;
  // Entries are 16-bit words of 5-bit red, green and blue, with the top bit as alpha: red, green,
  // blue, then grey 16 per channel without alpha.
  for (std::uint32_t v : {0x7C00u | 0x8000u, 0x03E0u, 0x001Fu | 0x8000u, 0x4210u}) Put16(map, v);
  const Bytes file = MakeTga({1, 4, 1, 8, 0x20, 1, 10, 4, 16}, map, {10, 11, 12, 13});
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, file), S_OK);
  EXPECT_EQ(image.format, D3DFMT_P8);
  ASSERT_NE(image.palette, nullptr);
  auto entry = [&](int i) {
    const PALETTEENTRY e = image.palette[i];
    return Bytes{e.peRed, e.peGreen, e.peBlue, e.peFlags};
  };
  // Pixel indices 10 to 13 land on the map's own entry numbers, because the map is loaded from
  // firstEntry 10.
  EXPECT_EQ(entry(10), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(entry(11), (Bytes{0, 255, 0, 0}));
  EXPECT_EQ(entry(12), (Bytes{0, 0, 255, 255}));
  EXPECT_EQ(entry(13), (Bytes{132, 132, 132, 0}));  // 16 widens to (16 << 3) | (16 >> 2)
  // Palette entries outside the map stay opaque white.
  EXPECT_EQ(entry(9), (Bytes{255, 255, 255, 255}));
  EXPECT_EQ(entry(14), (Bytes{255, 255, 255, 255}));
}

TEST(TgaReader, TwentyFourAndThirtyTwoBitMapEntries) {
  const Bytes map24 = {3, 2, 1}, map32 = {3, 2, 1, 9};
  imageio::LoadedImage a, b;
  // Map entries are stored blue, green, red (then alpha), so {3, 2, 1} gives red 1 and blue 3.
  // 24-bit entries get alpha 255; 32-bit entries take their fourth byte.
  ASSERT_EQ(Read(a, MakeTga({1, 1, 1, 8, 0, 1, 0, 1, 24}, map24, {0})), S_OK);
  ASSERT_EQ(Read(b, MakeTga({1, 1, 1, 8, 0, 1, 0, 1, 32}, map32, {0})), S_OK);
  EXPECT_EQ((Bytes{a.palette[0].peRed, a.palette[0].peGreen, a.palette[0].peBlue, a.palette[0].peFlags}),
            (Bytes{1, 2, 3, 255}));
  EXPECT_EQ((Bytes{b.palette[0].peRed, b.palette[0].peGreen, b.palette[0].peBlue, b.palette[0].peFlags}),
            (Bytes{1, 2, 3, 9}));
}

TEST(TgaReader, TrueColourWithAColourMapSkipsTheMap) {
  // A true-colour image may still carry a map. Its 3 x 24-bit entries (9 bytes) are skipped, no
  // palette is made, and the 16-bit pixel 0x9234 is copied unchanged.
  const Bytes file = MakeTga({2, 1, 1, 16, 0, 1, 0, 3, 24}, Repeat(0xAA, 9), {0x34, 0x92});
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, file), S_OK);
  EXPECT_EQ(image.format, D3DFMT_A1R5G5B5);  // 16 bits: the top bit is alpha whatever the descriptor says
  EXPECT_EQ(image.palette, nullptr);
  EXPECT_EQ(RowOf(image, 0, 2), (Bytes{0x34, 0x92}));
}

TEST(TgaReader, RunPacketPastTheRowEndIsCutAndTheNextRowStartsFresh) {
  // 2 x 2 top-down: a run of 3 on the first row, then a raw packet of 2 on the second.
  const Bytes file = MakeTga({11, 2, 2, 8, 0x20}, {}, {0x82, 5, 0x01, 6, 7});
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, file), S_OK);
  // The run's third pixel falls past the row's end and is dropped rather than carried into row 1,
  // so the raw packet starts row 1 at its first pixel.
  EXPECT_EQ(RowOf(image, 0, 2), (Bytes{5, 5}));
  EXPECT_EQ(RowOf(image, 1, 2), (Bytes{6, 7}));
}

TEST(TgaReader, RawPacketPastTheLastRowConsumesItsBytesWithoutWriting) {
  // Bottom-up, right to left, so the surplus would land before the buffer's start.
  const Bytes file = MakeTga({10, 2, 1, 24, 0x10}, {}, {0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3});
  imageio::LoadedImage image;
  ASSERT_EQ(Read(image, file), S_OK);
  // The raw packet holds 3 pixels for a 2-pixel image. Right to left, (1,1,1) goes to x = 1 and
  // (2,2,2) to x = 0; the third pixel's bytes are read but not stored, and the read still returns
  // S_OK.
  EXPECT_EQ(RowOf(image, 0, 6), (Bytes{2, 2, 2, 1, 1, 1}));
}

TEST(TgaReader, IdLongerThanTheDataIsRefused) {
  Bytes file = MakeTga({3, 1, 1, 8, 0, 0, 0, 0, 0, 200}, {}, {0});
  // Keeps only 100 of the 200 ID bytes the header announces.
  file.resize(18 + 100);
  imageio::LoadedImage image;
  EXPECT_EQ(Read(image, file), E_FAIL);
  EXPECT_EQ(LastReason(), BadData("TGA: file ends inside the image ID"));
}

struct RefusedCase {
  const char* name;
  TgaLayout layout;
  Bytes map, pixels;
  Reason reason;
};

class TgaRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(TgaRefused, WithEFailAndItsReason) {
  const RefusedCase& c = GetParam();
  imageio::LoadedImage image;
  // Resets the recorded reason, so cases expecting kNoReason are not matched against a reason left
  // by an earlier test.
  base::ClearFailure();
  EXPECT_EQ(Read(image, MakeTga(c.layout, c.map, c.pixels)), E_FAIL);
  EXPECT_EQ(LastReason(), c.reason);
}

// Each case's name becomes its test name. MapReachesEntry257: entries 250 + 7 - 1 = 256 exceed
// 255. MapLongerThanData: 4 entries x 3 bytes need 12, but only 5 are given.
// RunLengthEndsInsideAPixel: a run of 2 covers 2 of 3 pixels, then a raw packet of 1 needs 3 bytes
// and finds 1. RunLengthTooShortForTheImage: one 2-byte packet covers at most 128 pixels, far
// short of 65535 x 65535.
INSTANTIATE_TEST_SUITE_P(
    Cases, TgaRefused,
    testing::Values(
        // TGA has no magic number: a header with an unknown map type or image type, or no pixels,
        // does not identify the bytes as TGA, and nothing is said about them.
        RefusedCase{"NoImageData", {0, 1, 1, 8}, {}, {0}, kNoReason},
        RefusedCase{"UnknownTypeBit", {0x12, 1, 1, 8}, {}, {0}, kNoReason},
        RefusedCase{"MapType2", {2, 1, 1, 24, 0, 2}, {}, {0, 0, 0}, kNoReason},
        RefusedCase{"MapEntrySize8",
                    {2, 1, 1, 24, 0, 1, 0, 1, 8},
                    {0},
                    {0, 0, 0},
                    Unsupported("TGA: colour map entries of 8 bits are not supported")},
        RefusedCase{
            "MappedWithoutMap", {1, 1, 1, 8}, {}, {0}, BadData("TGA: colour-mapped image without a colour map")},
        RefusedCase{"MapReachesEntry257",
                    {1, 1, 1, 8, 0, 1, 250, 7, 24},
                    Repeat(0, 21),
                    {0},
                    Unsupported("TGA: colour map entries 250 to 256 reach past entry 255")},
        RefusedCase{"ZeroWidth", {3, 0, 1, 8}, {}, {0}, kNoReason},
        RefusedCase{"Grey16Bit",
                    {3, 1, 1, 16},
                    {},
                    {0, 0},
                    Unsupported("TGA: grey images of 16 bits per pixel are not supported")},
        RefusedCase{"TrueColour8Bit",
                    {2, 1, 1, 8},
                    {},
                    {0},
                    Unsupported("TGA: true-colour images of 8 bits per pixel are not supported")},
        RefusedCase{"MapLongerThanData",
                    {1, 1, 1, 8, 0, 1, 0, 4, 24},
                    Repeat(0, 5),
                    {},
                    BadData("TGA: file ends inside the colour map")},
        RefusedCase{"PlainPixelsShort",
                    {3, 4, 4, 8},
                    {},
                    Repeat(0, 15),
                    BadData("TGA: file ends inside the pixel data (15 of 16 bytes)")},
        RefusedCase{"InPlacePixelsShort",
                    {3, 4, 4, 8, 0x20},
                    {},
                    Repeat(0, 15),
                    BadData("TGA: file ends inside the pixel data (15 of 16 bytes)")},
        RefusedCase{"RunLengthEndsInsideAPixel",
                    {10, 3, 1, 24},
                    {},
                    {0x81, 1, 2, 3, 0x00, 9},
                    BadData("TGA: file ends inside the run-length data")},
        RefusedCase{"RunLengthEndsBeforeAHeader",
                    {11, 3, 1, 8},
                    {},
                    {0x81, 1},
                    BadData("TGA: file ends inside the run-length data")},
        RefusedCase{"RunLengthTooShortForTheImage",
                    {11, 0xFFFF, 0xFFFF, 8},
                    {},
                    {0xFF, 1},
                    BadData("TGA: 2 bytes of run-length data cannot hold 65535 x 65535 pixels")}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
