// Every refusal of the reader chain names its reason and kind; readers that do not recognise the
// bytes say nothing; each thread keeps its own reason.
#include <semaphore>
#include <string_view>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "imageio/readers.h"
#include "tests/support/image_bytes.h"

namespace {

using namespace std::string_view_literals;

// Loads the named fixture file.
Bytes Fixture(const char* name) { return ReadFileBytes(FixturePath(name)); }

// The sv literals used with this keep their embedded zero bytes, which a C string would stop at;
// "GIF89a\x01\0\x01\0"sv is 10 bytes long.
Bytes Literal(std::string_view bytes) { return Bytes(bytes.begin(), bytes.end()); }

// count must not exceed the file's size, since resize would pad a shorter file with zeros instead
// of cutting it.
Bytes FirstBytes(const char* name, std::size_t count) {
  Bytes file = Fixture(name);
  file.resize(count);
  return file;
}

Bytes AllButTheLastByte(const char* name) {
  Bytes file = Fixture(name);
  file.pop_back();
  return file;
}

// Writes value little-endian at offset, low byte first, so 40 becomes 40, 0, 0, 0.
Bytes WithLE32(Bytes file, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return file;
}

// 32 x 16 DXT1 with its four levels, completed down to 1 x 1 and then asked for 40 levels.
Bytes DdsWithMipCount40() {
  // Offset 28 is the DDS mip count. Halving 32 x 16 gives 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1,
  // six levels in all, the size the refusal cites.
  Bytes file = WithLE32(Fixture("dds_dxt1_mips.dds"), 28, 40);
  Append(file, Repeat(0, 2 * 8));  // the 2 x 1 and 1 x 1 levels
  return file;
}

// Offset 30 is the compression field, 16 bytes into the info header after the 14-byte file header.
// Value 4 is the one the refusal names as JPEG.
Bytes BmpWithJpegInside() { return WithLE32(Fixture("bmp_24bit.bmp"), 14 + 16, 4); }

Bytes HeaderlessDibOfTwoBits() {
  Bytes dib = Fixture("bmp_24bit.bmp");
  dib.erase(dib.begin(), dib.begin() + 14);
  dib[14] = 2;  // bit count
  return dib;
}

// An icon directory with one 32-bit entry: its bytes also pass for a colour-mapped TGA header.
Bytes Icon() {
  // The directory is 0, type 1, one image. The entry gives 16 x 16 with colour count 0, planes 1,
  // 32 bits, a data size of 1128 and data at offset 22, just past the 6-byte directory and the
  // 16-byte entry.
  Bytes file;
  for (std::uint32_t v : {0u, 1u, 1u}) Put16(file, v);
  Append(file, {16, 16, 0, 0});
  Put16(file, 1);
  Put16(file, 32);
  Put32(file, 1128);
  Put32(file, 22);
  Append(file, Repeat(0, 1128));
  return file;
}

struct ChainCase {
  const char* name;
  Bytes (*make)();
  Reason reason;
};

class ChainRefusal : public testing::TestWithParam<ChainCase> {};

// Every refusal returns the same legacy code whatever its kind, so only the recorded reason tells
// the cases apart.
TEST_P(ChainRefusal, KeepsTheLegacyCodeAndNamesItsReason) {
  const Bytes file = GetParam().make();
  imageio::LoadedImage image;
  EXPECT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr),
            imageio::LOADERR_INVALIDDATA);
  EXPECT_EQ(LastReason(), GetParam().reason);
}

// Files that no reader claims (text, zeros) get the generic BadData reason. Those recognised by
// signature but not read (GIF, WebP, PGM, ICO) get Unsupported naming the format. The TGA count
// traces as 600 - 18 = 582 bytes of 19 x 11 x 3 = 627.
INSTANTIATE_TEST_SUITE_P(
    Files, ChainRefusal,
    testing::Values(
        ChainCase{"PngCutInsideItsPixels", [] { return FirstBytes("png_rgb_8bit.png", 60); },
                  BadData("PNG: file ends inside the IDAT data")},
        ChainCase{"PngCutAfterItsHeader", [] { return FirstBytes("png_rgb_8bit.png", 40); },
                  BadData("PNG: file ends after the IHDR chunk")},
        ChainCase{"CmykJpeg", [] { return Fixture("jpeg_cmyk.jpg"); },
                  Unsupported("JPEG: CMYK images of 4 components are not supported")},
        ChainCase{"JpegCutAfterItsMarker", [] { return FirstBytes("jpeg_grey.jpg", 2); },
                  BadData("JPEG: file ends early (Invalid JPEG file structure: two SOI markers)")},
        ChainCase{"BmpCutShort", [] { return AllButTheLastByte("bmp_24bit.bmp"); },
                  BadData("BMP: file ends after 713 of the 714 bytes its header gives")},
        ChainCase{"BmpWithJpegInside", BmpWithJpegInside, Unsupported("BMP: compression 4 (JPEG) is not supported")},
        ChainCase{"HeaderlessDibOfTwoBits", HeaderlessDibOfTwoBits, Unsupported("DIB: bit count 2 is not supported")},
        ChainCase{"DdsMipCount40", DdsWithMipCount40,
                  BadData("DDS: mip count 40 exceeds the size (32 x 16 has 6 level(s))")},
        ChainCase{"DdsCutInsideItsLastLevel", [] { return AllButTheLastByte("dds_dxt5_mips.dds"); },
                  BadData("DDS: file ends inside level 3 of face 0")},
        ChainCase{"PpmCutShort", [] { return AllButTheLastByte("ppm_raw.ppm"); },
                  BadData("PPM: file ends after 208 of 209 pixels")},
        // 18 header bytes, then 19 x 11 pixels of three bytes (627 bytes) of which 582 are there.
        ChainCase{"TgaCutShort", [] { return FirstBytes("tga_rgb_bottom.tga", 600); },
                  BadData("TGA: file ends inside the pixel data (582 of 627 bytes)")},
        ChainCase{"TgaRunLengthCutShort", [] { return FirstBytes("tga_grey_top_rle.tga", 60); },
                  BadData("TGA: file ends inside the run-length data")},
        ChainCase{"Gif", [] { return Literal("GIF89a\x01\0\x01\0"sv); },
                  Unsupported("not a supported image format (GIF)")},
        ChainCase{"WebP", [] { return Literal("RIFF\x1A\0\0\0WEBPVP8L"sv); },
                  Unsupported("not a supported image format (WebP)")},
        ChainCase{"GreyMap", [] { return Text("P5 1 1 255\n\x01"); },
                  Unsupported("not a supported image format (PGM)")},
        ChainCase{"IconThatPassesForATgaHeader", Icon, Unsupported("not a supported image format (ICO)")},
        ChainCase{"Text", [] { return Text("Just some words, not a picture.\n"); },
                  BadData("not a recognised image format")},
        ChainCase{"Zeros", [] { return Repeat(0, 64); }, BadData("not a recognised image format")}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(ChainPriority, AnIconAlsoPassesForATgaHeader) {
  // Without the icon's magic number the TGA reader's reason would be the one reported.
  const Bytes icon = Icon();
  imageio::LoadedImage image;
  // Clears the record so the reason checked below can only be the one the TGA reader recorded.
  base::ClearFailure();
  EXPECT_EQ(imageio::ReadTga(image, icon.data(), static_cast<std::uint32_t>(icon.size())), E_FAIL);
  EXPECT_EQ(LastReason(), Unsupported("TGA: colour-mapped images of 0 bits per pixel are not supported"));
}

// ---- Readers that do not recognise the bytes ------------------------------------------------

using Reader = HRESULT (*)(imageio::LoadedImage&, const std::uint8_t*, std::uint32_t);

struct NamedReader {
  const char* name;
  Reader read;
};

// Indices 0 to 6 match the first seven entries of kOtherFiles, so an equal index means the
// reader's own format.
constexpr NamedReader kReaders[] = {{"Bmp", imageio::ReadBmpFile}, {"Ppm", imageio::ReadPpm}, {"Dds", imageio::ReadDds},
                                    {"Jpeg", imageio::ReadJpeg},   {"Png", imageio::ReadPng}, {"Tga", imageio::ReadTga},
                                    {"Dib", imageio::ReadDib}};

struct OtherFile {
  const char* name;
  Bytes (*make)();
};

// One file of each format in chain order (the headerless DIB last), then files of none.
const OtherFile kOtherFiles[] = {
    {"Bmp", [] { return Fixture("bmp_24bit.bmp"); }},
    {"Ppm", [] { return Fixture("ppm_raw.ppm"); }},
    {"Dds", [] { return Fixture("dds_dxt1_mips.dds"); }},
    {"Jpeg", [] { return Fixture("jpeg_grey.jpg"); }},
    {"Png", [] { return Fixture("png_rgb_8bit.png"); }},
    {"Tga", [] { return Fixture("tga_rgb_bottom.tga"); }},
    {"Dib", HeaderlessDibOfTwoBits},
    {"Text", [] { return Fixture("make_fixtures.py"); }},
    {"Gif", [] { return Literal("GIF89a\x01\0\x01\0\x80\0\0"sv); }},
};

// Every reader against every file not of its own format.
std::vector<std::pair<int, int>> ReaderAndForeignFile() {
  std::vector<std::pair<int, int>> pairs;
  for (int reader = 0; reader < static_cast<int>(std::size(kReaders)); ++reader)
    for (int file = 0; file < static_cast<int>(std::size(kOtherFiles)); ++file)
      if (file != reader) pairs.emplace_back(reader, file);
  return pairs;
}

class UnrecognisedBytes : public testing::TestWithParam<std::pair<int, int>> {};

// The reader must fail, return a negative HRESULT and record no reason at all; the preceding
// ClearFailure makes the kNoReason check meaningful.
TEST_P(UnrecognisedBytes, LeaveNoReason) {
  const Bytes file = kOtherFiles[GetParam().second].make();
  imageio::LoadedImage image;
  base::ClearFailure();
  EXPECT_LT(kReaders[GetParam().first].read(image, file.data(), static_cast<std::uint32_t>(file.size())), 0);
  EXPECT_EQ(LastReason(), kNoReason);
}

INSTANTIATE_TEST_SUITE_P(ReadersAndFiles, UnrecognisedBytes, testing::ValuesIn(ReaderAndForeignFile()),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                           // Names each case as reader then file, for example PngReadingGif.
                           return std::string(kReaders[info.param.first].name) + "Reading" +
                                  kOtherFiles[info.param.second].name;
                         });

// ---- The record's lifetime ------------------------------------------------------------------

TEST(FailureRecord, AnAcceptedImageLeavesNoStaleReason) {
  // Seeds a stale record so the test can see that a successful read clears it.
  base::Fail(E_FAIL, base::FailureKind::OutOfMemory, "left over from an earlier call");
  const Bytes file = Fixture("png_rgb_8bit.png");
  imageio::LoadedImage image;
  ASSERT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr), S_OK);
  EXPECT_EQ(LastReason(), kNoReason);
}

TEST(FailureRecord, LongSentencesAreCutInsideTheRecord) {
  // Three times the record's size, so the formatted text cannot fit.
  const std::string longWord(3 * base::kFailureReasonBytes, 'x');
  EXPECT_EQ(base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "PNG: %s", longWord.c_str()), E_OUTOFMEMORY);
  // Fail returns the HRESULT it was given, and only the first kFailureReasonBytes - 1 characters
  // of the formatted text are kept.
  EXPECT_EQ(LastReason().text, ("PNG: " + longWord).substr(0, base::kFailureReasonBytes - 1));
  base::ClearFailure();
  EXPECT_EQ(LastReason(), kNoReason);
}

TEST(FailureRecord, EachThreadKeepsItsOwnReason) {
  // The threads take turns: the first records its reason, the second records another, and only
  // then does the first look at its own again. The test's own thread reads nothing.
  base::ClearFailure();
  const Bytes text = Text("Just some words, not a picture.\n"), gif = Literal("GIF89a\x01\0\x01\0"sv);
  // Both semaphores start at 0, so each acquire waits for its release. The first thread reads,
  // then the second thread reads and records, and only then does the first thread look at its
  // reason.
  std::binary_semaphore firstRead{0}, secondRead{0};
  Reason firstSees, secondSees;
  std::thread first([&] {
    imageio::LoadedImage image;
    image.ReadImage(text.data(), static_cast<std::uint32_t>(text.size()), nullptr);
    firstRead.release();
    secondRead.acquire();
    // The second thread's GIF reason was recorded in between, yet this thread still sees its own
    // text reason.
    firstSees = LastReason();
  });
  std::thread second([&] {
    firstRead.acquire();
    imageio::LoadedImage image;
    image.ReadImage(gif.data(), static_cast<std::uint32_t>(gif.size()), nullptr);
    secondSees = LastReason();
    secondRead.release();
  });
  first.join();
  second.join();
  EXPECT_EQ(firstSees, BadData("not a recognised image format"));
  EXPECT_EQ(secondSees, Unsupported("not a supported image format (GIF)"));
  // The test's thread cleared its record before starting the threads and ran no reader itself, so
  // the threads' reasons never reach it.
  EXPECT_EQ(LastReason(), kNoReason);
}

}  // namespace
