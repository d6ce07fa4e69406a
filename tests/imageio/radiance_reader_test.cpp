// The Radiance reader on small pictures made here: every orientation, every scanline encoding, the
// pixel decoding (Radiance's own: (m + 0.5) x 2^(E - 136)), XYZ files, and a table of damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "imageio/any_image.h"
#include "imageio/hdr_readers.h"
#include "tests/support/image_bytes.h"

namespace {

using Rgbe = std::array<std::uint8_t, 4>;

// Assembles a file from the signature line, the header lines, the empty line that ends the header,
// the resolution line and then the scanline bytes exactly as given.
Bytes RadianceFile(const std::string& header, const std::string& resolution, const Bytes& scanlines) {
  // An empty header adds no line feed of its own, so RadianceFile("", "-Y 1 +X 1", ...) begins
  // "#?RADIANCE\n\n-Y 1 +X 1\n", with the empty line right after the signature.
  Bytes file = Text("#?RADIANCE\n" + header + (header.empty() ? "" : "\n") + "\n" + resolution + "\n");
  Append(file, scanlines);
  return file;
}

// Writes four bytes per pixel in the order given, which is the uncompressed scanline encoding.
Bytes Flat(const std::vector<Rgbe>& pixels) {
  Bytes bytes;
  for (const Rgbe& pixel : pixels) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
  return bytes;
}

// The float a stored component reads as, from the format's definition.
float Decoded(std::uint8_t mantissa, std::uint8_t exponent) {
  // All three components share the pixel's exponent byte. For example, mantissa 128 at exponent
  // 129 reads as 128.5 x 2^-7 = 1.00390625. Exponent 0 reads as black whatever the mantissas are.
  return exponent == 0 ? 0.0f : static_cast<float>(std::ldexp(mantissa + 0.5, exponent - 136));
}

// Produces what the reader should output: four floats per pixel, the colour decoded with that
// pixel's exponent and alpha always 1.
std::vector<float> Floats(const std::vector<Rgbe>& pixels) {
  std::vector<float> floats;
  for (const Rgbe& p : pixels)
    floats.insert(floats.end(), {Decoded(p[0], p[3]), Decoded(p[1], p[3]), Decoded(p[2], p[3]), 1.0f});
  return floats;
}

imageio::FloatImage ReadOrFail(const Bytes& file) {
  imageio::FloatImage image;
  // EXPECT rather than ASSERT, so a failed read still returns the image for the caller's
  // comparisons to report, and the recorded reason is printed alongside the failure.
  EXPECT_EQ(imageio::ReadRadiance(file, &image), S_OK) << LastReason();
  return image;
}

// A 3 x 2 picture, top row A B C, bottom row D E F, and the order each resolution line stores it in.
struct OrientationCase {
  const char* name;
  const char* resolution;
  const char* stored;  // letters of the picture's pixels in storage order
};

class RadianceOrientation : public testing::TestWithParam<OrientationCase> {};

// The red mantissa is the letter's character code, so each of A to F decodes to a distinct red
// value. Exponent 130 is nonzero, so no letter reads as black.
Rgbe Letter(char letter) { return {static_cast<std::uint8_t>(letter), 1, 2, 130}; }

// Feeds the letters in the case's storage order and expects them rearranged into the top-down,
// left-to-right picture A B C D E F.
TEST_P(RadianceOrientation, PutsEveryPixelInItsPlace) {
  std::vector<Rgbe> stored;
  for (const char* letter = GetParam().stored; *letter != 0; ++letter) stored.push_back(Letter(*letter));
  const imageio::FloatImage image = ReadOrFail(RadianceFile("", GetParam().resolution, Flat(stored)));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  std::vector<Rgbe> picture;
  for (char letter : std::string("ABCDEF")) picture.push_back(Letter(letter));
  EXPECT_EQ(image.rgba, Floats(picture));
}

// The first axis on the line is the outer loop. -Y runs top to bottom and +Y bottom to top; +X
// runs left to right and -X right to left. For example, "+X 3 +Y 2" stores column by column from
// the left, each column from the bottom up: D A, E B, F C.
INSTANTIATE_TEST_SUITE_P(ResolutionLines, RadianceOrientation,
                         testing::Values(OrientationCase{"TopDownLeftToRight", "-Y 2 +X 3", "ABCDEF"},
                                         OrientationCase{"TopDownRightToLeft", "-Y 2 -X 3", "CBAFED"},
                                         OrientationCase{"BottomUpLeftToRight", "+Y 2 +X 3", "DEFABC"},
                                         OrientationCase{"BottomUpRightToLeft", "+Y 2 -X 3", "FEDCBA"},
                                         OrientationCase{"ColumnsLeftToRightBottomUp", "+X 3 +Y 2", "DAEBFC"},
                                         OrientationCase{"ColumnsLeftToRightTopDown", "+X 3 -Y 2", "ADBECF"},
                                         OrientationCase{"ColumnsRightToLeftBottomUp", "-X 3 +Y 2", "FCEBDA"},
                                         OrientationCase{"ColumnsRightToLeftTopDown", "-X 3 -Y 2", "CFBEAD"}),
                         [](const testing::TestParamInfo<OrientationCase>& info) {
                           return std::string(info.param.name);
                         });

// An 8 x 2 picture: a row of one colour, then a row of eight (blue 7 in pixels 2 to 4); each
// encoding below stores it.
std::vector<Rgbe> EightByTwo() {
  // Row 0 is eight copies of one pixel, which the new run-length encoding stores as a single run
  // per component.
  std::vector<Rgbe> pixels(8, Rgbe{10, 20, 30, 130});
  for (std::uint8_t i = 0; i < 8; ++i) {
    // For example, pixel 5 of row 1 is red 5, green 10, blue 250, exponent 129. Blue 7 in pixels 2
    // to 4 gives the encoding a run in the middle of literals.
    const std::uint8_t blue = i >= 2 && i <= 4 ? 7 : static_cast<std::uint8_t>(255 - i);
    pixels.push_back({i, static_cast<std::uint8_t>(2 * i), blue, 129});
  }
  return pixels;
}

const Bytes kFlatRow0 = Flat(std::vector<Rgbe>(8, Rgbe{10, 20, 30, 130}));
const Bytes kFlatRow1 = [] {
  const std::vector<Rgbe> picture = EightByTwo();
  return Flat({picture.begin() + 8, picture.end()});
}();
// A new run-length scanline starts 2 2, then the width as a high byte and a low byte (0, 8). Each
// component follows in turn. A byte above 128 starts a run of (byte - 128) copies of the next
// byte, so 0x88 10 is eight tens.
const Bytes kNewRunsRow0 = {2, 2, 0, 8, 0x88, 10, 0x88, 20, 0x88, 30, 0x88, 130};
// A byte of 128 or less starts a literal of that many bytes. Blue traces as 255 254 for pixels 0
// and 1, then 0x83 7 for pixels 2 to 4, then 250 249 248 for pixels 5 to 7, giving eight values in
// all.
const Bytes kNewRunsRow1 = {2,    2,   0,   8,                                 //
                            0x08, 0,   1,   2,    3, 4,    5,   6,   7,        // R: one literal
                            0x04, 0,   2,   4,    6, 0x04, 8,   10,  12,  14,  // G: two literals
                            0x02, 255, 254, 0x83, 7, 0x03, 250, 249, 248,      // B: a run amid literals
                            0x88, 129};                                        // E: one run
// Three 1 bytes followed by a count repeat the previous pixel that many times, so these 8 bytes
// expand to the 8 pixels of kFlatRow0.
const Bytes kOldRunsRow0 = {10, 20, 30, 130, 1, 1, 1, 7};                      // a pixel repeated 7 times

struct EncodingCase {
  const char* name;
  Bytes row0, row1;
};

class RadianceEncoding : public testing::TestWithParam<EncodingCase> {};

// Each scanline picks its own encoding, so the cases pair different encodings in the two rows and
// expect the same picture from all of them.
TEST_P(RadianceEncoding, ReadsThePicture) {
  Bytes scanlines = GetParam().row0;
  Append(scanlines, GetParam().row1);
  EXPECT_EQ(ReadOrFail(RadianceFile("FORMAT=32-bit_rle_rgbe", "-Y 2 +X 8", scanlines)).rgba, Floats(EightByTwo()));
}

INSTANTIATE_TEST_SUITE_P(Scanlines, RadianceEncoding,
                         testing::Values(EncodingCase{"Flat", kFlatRow0, kFlatRow1},
                                         EncodingCase{"NewRunLengths", kNewRunsRow0, kNewRunsRow1},
                                         EncodingCase{"OldRunLengths", kOldRunsRow0, kFlatRow1},
                                         EncodingCase{"NewThenFlat", kNewRunsRow0, kFlatRow1},
                                         EncodingCase{"OldThenNew", kOldRunsRow0, kNewRunsRow1}),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// Consecutive repeat markers give the count's higher bytes: 3 + (1 << 8) = 259 repeats.
TEST(RadianceReader, ConsecutiveOldRepeatsShiftTheirCountsByEightBits) {
  // The second group's count is not shifted because a plain pixel comes between the groups. The
  // first group traces as 1 + 3 + 256 = 260 pixels and the second as 1 + 2 = 3, so the file holds
  // 263 pixels, which is the width given.
  const Bytes scanline = {9, 8, 7, 140, 1, 1, 1, 3, 1, 1, 1, 1, 6, 5, 4, 140, 1, 1, 1, 2};
  std::vector<Rgbe> expected(260, Rgbe{9, 8, 7, 140});
  expected.insert(expected.end(), 3, Rgbe{6, 5, 4, 140});
  EXPECT_EQ(ReadOrFail(RadianceFile("", "-Y 1 +X 263", scanline)).rgba, Floats(expected));
}

// Below 8 pixels a scanline is never run-length encoded the new way: bytes 2 2 0 4 are a pixel.
TEST(RadianceReader, ShortScanlineStartingLikeNewRunLengthsIsFlat) {
  // The first pixel's bytes 2 2 0 4 would announce a new run-length scanline of width 4, but
  // because the width is below 8 all four pixels are read as they are.
  const std::vector<Rgbe> pixels = {{2, 2, 0, 4}, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  EXPECT_EQ(ReadOrFail(RadianceFile("", "-Y 1 +X 4", Flat(pixels))).rgba, Floats(pixels));
}

TEST(RadianceReader, DecodesMantissasWithAHalfStepAndExponentZeroAsBlack) {
  const imageio::FloatImage image =
      ReadOrFail(RadianceFile("", "-Y 1 +X 4", {128, 64, 0, 129, 255, 255, 255, 0, 7, 0, 0, 1, 255, 0, 1, 255}));
  // The comparison is exact, so the reader's decoding must match ldexp to the bit, including the
  // denormal results at exponent 1 and the large ones at exponent 255.
  const std::vector<float> expected = {1.00390625f,
                                       0.50390625f,
                                       0.00390625f,
                                       1,  // (m + 0.5) / 128 at E = 129
                                       0,
                                       0,
                                       0,
                                       1,  // E = 0 is black whatever the mantissas
                                       7.5f * std::ldexp(1.0f, -135),
                                       std::ldexp(1.0f, -136),
                                       std::ldexp(1.0f, -136),
                                       1,  // E = 1: float denormals
                                       255.5f * std::ldexp(1.0f, 119),
                                       0.5f * std::ldexp(1.0f, 119),
                                       1.5f * std::ldexp(1.0f, 119),
                                       1};
  EXPECT_EQ(image.rgba, expected);
}

// An XYZ file of equal X, Y, Z: each sRGB component is the sum of its matrix row times the value.
TEST(RadianceReader, TurnsXyzIntoLinearSrgb) {
  const imageio::FloatImage image =
      ReadOrFail(RadianceFile("FORMAT=32-bit_rle_xyze\nEXPOSURE=4", "-Y 1 +X 1", {128, 128, 128, 129}));
  ASSERT_EQ(image.rgba.size(), 4u);
  const float value = 1.00390625f;
  EXPECT_NEAR(image.rgba[0], value * 1.2047843f, 1e-5f);
  EXPECT_NEAR(image.rgba[1], value * 0.9483008f, 1e-5f);
  EXPECT_NEAR(image.rgba[2], value * 0.9088427f, 1e-5f);
  EXPECT_EQ(image.rgba[3], 1.0f);
}

// The front door returns floats through linear and describes them as one face with one level of
// depth 1. Record(0, 0) returns null, so there is no byte record for these floats.
TEST(RadianceReader, FrontDoorGivesTheFloatsAsTheOneFaceAndLevel) {
  const Bytes file = RadianceFile("", "-Y 2 +X 8", [] {
    Bytes b = kFlatRow0;
    Append(b, kFlatRow1);
    return b;
  }());
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK) << LastReason();
  ASSERT_TRUE(image.linear.has_value());
  EXPECT_EQ(image.linear->rgba, Floats(EightByTwo()));
  EXPECT_EQ(image.info.width, 8u);
  EXPECT_EQ(image.info.height, 2u);
  EXPECT_EQ(image.info.depth, 1u);
  EXPECT_EQ(image.info.mipLevels, 1u);
  EXPECT_EQ(image.faces, 1u);
  EXPECT_EQ(image.Record(0, 0), nullptr);
}

struct DamagedCase {
  const char* name;
  Bytes file;
  Reason reason;
};

class RadianceDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(RadianceDamaged, IsRefusedWithItsReason) {
  imageio::AnyImage image;
  // A refusal through the front door must fail, record the case's reason and leave linear empty,
  // with no partly read floats behind it.
  EXPECT_TRUE(FAILED(imageio::ReadAnyImage(GetParam().file, &image)));
  EXPECT_EQ(LastReason(), GetParam().reason);
  EXPECT_FALSE(image.linear.has_value());
}

// Removes the last bytes from a file; the count must not exceed the file's size.
Bytes Cut(Bytes file, std::size_t bytes) {
  file.resize(file.size() - bytes);
  return file;
}

const Bytes kPixel = {10, 20, 30, 130};
// Shared by every resolution-line fault below: a missing line, an axis used twice, an unknown
// axis, a count that is not a number, extra text after the counts, and a count beyond 32 bits.
const Reason kNotAResolutionLine = BadData("Radiance: the resolution line is not of the form -Y N +X M");

// The memory case traces as 16384 x 16384 pixels x 16 bytes (four 4-byte floats) = 4294967296.
// Scanlines are numbered from 0, so cutting one byte from two one-pixel rows leaves scanline 1
// short. In NewRunLengthsOfAnotherLength, the resolution line says 9 pixels but the scanline's own
// header says 8.
INSTANTIATE_TEST_SUITE_P(
    Files, RadianceDamaged,
    testing::Values(
        DamagedCase{"HeaderWithoutItsEmptyLine", Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n"),
                    BadData("Radiance: the header has no empty line ending it")},
        DamagedCase{"UnknownFormat", RadianceFile("FORMAT=32-bit_rle_cmyk", "-Y 1 +X 1", kPixel),
                    Unsupported("Radiance: FORMAT=32-bit_rle_cmyk is neither 32-bit_rle_rgbe nor 32-bit_rle_xyze")},
        DamagedCase{"SecondFormat", RadianceFile("FORMAT=32-bit_rle_rgbe\nFORMAT=32-bit_rle_xyze", "-Y 1 +X 1", kPixel),
                    BadData("Radiance: the header has a second FORMAT line")},
        DamagedCase{"NoResolutionLine", Text("#?RADIANCE\n\n"), kNotAResolutionLine},
        DamagedCase{"OneAxisTwice", RadianceFile("", "-Y 1 +Y 1", kPixel), kNotAResolutionLine},
        DamagedCase{"UnknownAxis", RadianceFile("", "-Z 1 +X 1", kPixel), kNotAResolutionLine},
        DamagedCase{"CountNotANumber", RadianceFile("", "-Y one +X 1", kPixel), kNotAResolutionLine},
        DamagedCase{"TextAfterTheCounts", RadianceFile("", "-Y 1 +X 1 +Z 1", kPixel), kNotAResolutionLine},
        DamagedCase{"CountBeyond32Bits", RadianceFile("", "-Y 99999999999 +X 1", kPixel), kNotAResolutionLine},
        DamagedCase{"SideOfZero", RadianceFile("", "-Y 0 +X 1", {}), BadData("Radiance: the image has a side of 0")},
        DamagedCase{"AboveTheHeightLimit", RadianceFile("", "-Y 16385 +X 1", kPixel),
                    OverLimit("Radiance: height 16385 is above the height limit of 16384")},
        DamagedCase{"AboveTheMemoryLimit", RadianceFile("", "-Y 16384 +X 16384", kPixel),
                    OverLimit("Radiance: 16384 x 16384 pixels take 4294967296 bytes, above the memory limit of "
                              "1431655764")},
        DamagedCase{"FlatScanlineCut", Cut(RadianceFile("", "-Y 2 +X 1", Flat({{1, 2, 3, 4}, {5, 6, 7, 8}})), 1),
                    BadData("Radiance: the file ends inside scanline 1")},
        DamagedCase{"NewRunLengthsCut", Cut(RadianceFile("", "-Y 1 +X 8", kNewRunsRow1), 1),
                    BadData("Radiance: the file ends inside scanline 0")},
        DamagedCase{"NewRunLengthsOfAnotherLength", RadianceFile("", "-Y 1 +X 9", kNewRunsRow0),
                    BadData("Radiance: scanline 0 says it holds 8 pixels, not 9")},
        DamagedCase{"PacketOfZeroBytes", RadianceFile("", "-Y 1 +X 8", {2, 2, 0, 8, 0x00, 1}),
                    BadData("Radiance: scanline 0 has a packet of 0 bytes")},
        DamagedCase{"RunPastItsComponent", RadianceFile("", "-Y 1 +X 8", {2, 2, 0, 8, 0x84, 1, 0x85, 1}),
                    BadData("Radiance: a run in scanline 0 reaches past the end of its component")},
        DamagedCase{"LiteralPastItsComponent",
                    RadianceFile("", "-Y 1 +X 8", {2, 2, 0, 8, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                    BadData("Radiance: a literal in scanline 0 reaches past the end of its component")},
        DamagedCase{"RepeatBeforeAnyPixel", RadianceFile("", "-Y 1 +X 4", {1, 1, 1, 3}),
                    BadData("Radiance: scanline 0 repeats a pixel before its first one")},
        DamagedCase{"RepeatPastTheScanline", RadianceFile("", "-Y 1 +X 4", {9, 9, 9, 130, 1, 1, 1, 4}),
                    BadData("Radiance: a repeat in scanline 0 reaches past its end")},
        // 255, then 255 << 8, << 16, << 24, << 32: a few bytes claiming a trillion pixels.
        DamagedCase{"RunLengthBomb", RadianceFile("", "-Y 1 +X 300", {9, 9, 9, 130, 1, 1, 1, 255, 1, 1, 1, 255,
                                                                      1, 1, 1, 255, 1, 1, 1, 255, 1, 1, 1, 255}),
                    BadData("Radiance: a repeat in scanline 0 reaches past its end")},
        DamagedCase{"ZeroRepeatsThenABomb",
                    RadianceFile("", "-Y 1 +X 300",
                                 [] {
                                   // A first pixel, then forty consecutive repeat markers, each
                                   // with a count of 0.
                                   Bytes b = {9, 9, 9, 130};
                                   for (int i = 0; i < 40; ++i) Append(b, {1, 1, 1, 0});
                                   // Coming after forty consecutive markers, this count of 1 sits
                                   // 8 x 40 = 320 bits up, far beyond any 64-bit value. The reader
                                   // must still refuse it as reaching past the scanline rather
                                   // than end up with a small count.
                                   Append(b, {1, 1, 1, 1});
                                   return b;
                                 }()),
                    BadData("Radiance: a repeat in scanline 0 reaches past its end")}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// A PPM file and an empty input are both refused with the same reason, so the signature check
// comes before anything else is read.
TEST(RadianceReader, RefusesBytesWithoutTheSignature) {
  for (const Bytes& file : {Text("P6\n1 1\n255\nabc"), Bytes{}}) {
    imageio::FloatImage image;
    EXPECT_EQ(imageio::ReadRadiance(file, &image), E_FAIL);
    EXPECT_EQ(LastReason(), BadData("Radiance: the file does not start with a #? line"));
  }
}

}  // namespace
