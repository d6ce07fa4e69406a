// plenvora-tex cook on HDR sources and into the float rows: level 0 keeps the reader's floats in every
// float format (to the format's nearest values), --exposure scales first, negative colour is counted
// for the unsigned formats, an 8-bit format is refused, an LDR source goes in as linear values, and
// the BC6H outputs' bytes are held as SHA-256 digests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/float_texels.h"
#include "base/unit_scale.h"
#include "imageio/any_image.h"
#include "imageio/hdr_readers.h"
#include "imageio/png_writer.h"
#include "pixel/format_table.h"
#include "pixel/rgba_doors.h"
#include "tests/support/image_bytes.h"
#include "tests/support/png16_file.h"
#include "tests/support/tool_run.h"
#include "tools/sha256.h"

namespace {

constexpr std::uint32_t kWidth = 37, kHeight = 23;  // odd, partial blocks

// A flat Radiance picture of ramps over a wide range with two bright spots: component c of pixel
// (x, y) as RGBE bytes.
Bytes RadianceFile() {
  Bytes file = Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(kHeight) + " +X " +
                    std::to_string(kWidth) + "\n");
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const bool spot = (x == 9 && y == 5) || (x == 30 && y == 17);
      const auto mantissa = [&](std::uint32_t c) {
        return static_cast<std::uint8_t>(64 + (x * (3 + c) + y * 7) % 192);
      };
      Append(file, {mantissa(0), mantissa(1), mantissa(2), static_cast<std::uint8_t>(spot ? 140 : 120 + (x + y) % 14)});
    }
  return file;
}

std::vector<float> ReaderFloats(const Bytes& file) {
  imageio::FloatImage image;
  EXPECT_EQ(imageio::ReadRadiance(file, &image), S_OK);
  return image.rgba;
}

// Level 0 of a cooked file as the format's own values.
std::vector<float> Level0(const std::string& path) {
  const Bytes file = ReadFileBytes(path);
  imageio::AnyImage image;
  EXPECT_EQ(imageio::ReadAnyImage(file, &image), S_OK) << base::LastFailure().reason;
  if (image.records.pixels == nullptr) return {};
  const pixel::PixelBox box = image.Box(0, 0);
  std::vector<float> values(std::size_t{box.right} * box.bottom * 4);
  EXPECT_EQ(pixel::DecodeToRgbaF32(box, values.data(), std::size_t{box.right} * 4), "");
  return values;
}

class CookHdr : public TexTool {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string WriteInput(const std::string& name, const Bytes& bytes) const {
    WriteFileBytes(dir_ / name, bytes);
    return Path(name);
  }
};

// What each float row makes of a value: its nearest value (the encoders of base/float_texels.h).
using NearestValues = void (*)(float* rgba);

void Unchanged(float*) {}
void NearestHalves(float* p) {
  for (int c = 0; c < 4; ++c) p[c] = base::HalfToFloat(base::FloatToHalf(p[c]));
}
void NearestElevenElevenTen(float* p) { base::UnpackR11G11B10(base::PackR11G11B10(p), p); }
void NearestSharedExponent(float* p) { base::UnpackRgb9E5(base::PackRgb9E5(p), p); }

struct FloatRowCase {
  const char* format;
  NearestValues nearest;
};

class CookHdrRows : public CookHdr, public testing::WithParamInterface<FloatRowCase> {};

TEST_P(CookHdrRows, Level0IsTheSourceInTheFormatsNearestValues) {
  const Bytes source = RadianceFile();
  const std::string input = WriteInput("sky.hdr", source), output = Path("sky.dds");
  const ToolRun run = Run({"cook", input, "-o", output, "-f", GetParam().format, "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<float> expected = ReaderFloats(source);
  for (std::size_t i = 0; i < expected.size(); i += 4) GetParam().nearest(&expected[i]);
  EXPECT_EQ(Level0(output), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, CookHdrRows,
                         testing::Values(FloatRowCase{"RGBA32F", Unchanged}, FloatRowCase{"RGBA16F", NearestHalves},
                                         FloatRowCase{"R11G11B10F", NearestElevenElevenTen},
                                         FloatRowCase{"RGB9E5", NearestSharedExponent}),
                         [](const testing::TestParamInfo<FloatRowCase>& info) {
                           return std::string(info.param.format);
                         });

TEST_F(CookHdr, ExposureScalesColourBeforeAnythingElse) {
  const Bytes source = RadianceFile();
  const std::string input = WriteInput("sky.hdr", source), output = Path("sky.dds");
  const ToolRun run = Run({"cook", input, "-o", output, "-f", "RGBA32F", "--exposure", "-3", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<float> expected = ReaderFloats(source);
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (i % 4 != 3) expected[i] /= 8;
  EXPECT_EQ(Level0(output), expected);
}

// Lanczos rings below 0 beside the bright spots: the unsigned formats say how many texels lost it.
TEST_F(CookHdr, NegativeColourIsCountedWhereTheFormatCannotHoldIt) {
  const std::string input = WriteInput("sky.hdr", RadianceFile());
  for (const std::string format : {"BC6H", "R11G11B10F", "BC6H_SF", "RGBA16F"}) {
    const ToolRun run =
        Run({"cook", input, "-o", Path("out.dds"), "-f", format, "--resize", "20x12", "--quality", "fast", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    const bool unsignedFormat = format == "BC6H" || format == "R11G11B10F";
    EXPECT_EQ(
        run.err.find("with colour below 0 clamped to 0: " + format + " holds no negative values") != std::string::npos,
        unsignedFormat)
        << format << ": " << run.err;
  }
}

TEST_F(CookHdr, RefusesAnEightBitFormat) {
  const std::string input = WriteInput("sky.hdr", RadianceFile());
  const ToolRun run = Run({"cook", input, "-o", Path("out.dds"), "-f", "BC7", "-q"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("an HDR source is written to a float format (RGBA16F, RGBA32F, R11G11B10F, RGB9E5, BC6H, "
                         "BC6H_SF); BC7 holds 8-bit values [unsupported]"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(Path("out.dds")));
}

// An sRGB PNG into a float row: its colour is decoded to linear light, alpha kept.
TEST_F(CookHdr, EightBitSourceGoesInAsLinearValues) {
  const Bytes rgba = {128, 64, 255, 51};
  Bytes png;
  ASSERT_EQ(imageio::EncodePng({1, 1, rgba.data(), 4, imageio::PixelOrder::kRgba}, imageio::PngChannels::kRgba, &png),
            "");
  const std::string input = WriteInput("one.png", png), output = Path("one.dds");
  const ToolRun run = Run({"cook", input, "-o", output, "-f", "RGBA32F", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<float> level0 = Level0(output);
  ASSERT_EQ(level0.size(), 4u);
  for (int c = 0; c < 3; ++c) {
    const double encoded = rgba[c] / 255.0;
    EXPECT_NEAR(level0[c], std::pow((encoded + 0.055) / 1.055, 2.4), 1e-6) << c;
  }
  EXPECT_NEAR(level0[3], 0.2, 1e-7);
}

// decode and compare read the float rows: the picture is the stored values clamped to 0..1, as bytes;
// compare gives the HDR measures (hdr_difference_test.cpp holds their values).
TEST_F(CookHdr, DecodeAndCompareReadTheFloatRows) {
  const Bytes source = RadianceFile();
  const std::string input = WriteInput("sky.hdr", source);
  for (const std::string format : {"RGBA16F", "BC6H"})
    ASSERT_EQ(Run({"cook", input, "-o", Path(format + ".dds"), "-f", format, "-q"}).status, 0) << format;
  const ToolRun decode = Run({"decode", Path("RGBA16F.dds"), Path("shown.png")});
  ASSERT_EQ(decode.status, 0) << decode.err;
  const Bytes png = ReadFileBytes(Path("shown.png"));
  imageio::LoadedImage image;
  ASSERT_EQ(image.ReadImage(png.data(), static_cast<std::uint32_t>(png.size()), nullptr), S_OK);
  ASSERT_EQ(image.right, static_cast<std::int32_t>(kWidth));
  const std::vector<float> floats = ReaderFloats(source);
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::uint8_t* bgra = image.pixels + std::size_t{y} * image.pitch + std::size_t{x} * 4;
      const float* rgb = &floats[(std::size_t{y} * kWidth + x) * 4];
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(bgra[2 - c], base::UnitToByte(base::HalfToFloat(base::FloatToHalf(rgb[c])))) << x << "," << y;
    }
  const ToolRun compare = Run({"compare", Path("RGBA16F.dds"), Path("BC6H.dds")});
  EXPECT_EQ(compare.status, 0) << compare.err;
  EXPECT_NE(compare.out.find("\"rmsle\":"), std::string::npos) << compare.out;
  EXPECT_NE(compare.out.find("\"psnrAtExposure\":{\"-4\":"), std::string::npos) << compare.out;
}

// A 16-bit PNG into RGBA16 keeps its samples: level 0 holds them exactly, whether its colour is
// sRGB (decoded for the filters, encoded again) or data (--linear).
TEST_F(CookHdr, SixteenBitPngRoundTripsThroughRgba16) {
  std::vector<std::uint16_t> samples;
  for (std::uint32_t i = 0; i < 9 * 5 * 4; ++i) samples.push_back(static_cast<std::uint16_t>(i * 7919u * 13u + 1));
  const std::string input = WriteInput("deep.png", Png16File(9, 5, 4, samples));
  for (const bool linear : {false, true}) {
    std::vector<std::string> args = {"cook", input, "-o", Path("deep.dds"), "-f", "RGBA16", "-q"};
    if (linear) args.push_back("--linear");
    const ToolRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes file = ReadFileBytes(Path("deep.dds"));
    imageio::AnyImage image;
    ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK);
    ASSERT_EQ(image.info.format, static_cast<std::int32_t>(pixel::kFormatRgba16));
    std::vector<std::uint16_t> stored(samples.size());
    for (std::uint32_t y = 0; y < 5; ++y)
      std::memcpy(stored.data() + std::size_t{y} * 9 * 4, image.records.pixels + std::size_t{y} * image.records.pitch,
                  9 * 8);
    EXPECT_EQ(stored, samples) << (linear ? "--linear" : "sRGB");
  }
}

// decode to .hdr and .exr writes the values as floats: an HDR source's own (.hdr within the RGBE step
// of each pixel, as the source's mantissas need not be normalised; .exr exactly), and a float row's
// level.
TEST_F(CookHdr, DecodeWritesRadianceFiles) {
  const Bytes source = RadianceFile();
  const std::string input = WriteInput("sky.hdr", source);
  ASSERT_EQ(Run({"decode", input, Path("back.hdr")}).status, 0);
  imageio::FloatImage back;
  ASSERT_EQ(imageio::ReadRadiance(ReadFileBytes(Path("back.hdr")), &back), S_OK) << base::LastFailure().reason;
  const std::vector<float> floats = ReaderFloats(source);
  ASSERT_EQ(back.rgba.size(), floats.size());
  for (std::size_t i = 0; i < floats.size(); i += 4) {
    const float step = std::max({floats[i], floats[i + 1], floats[i + 2]}) / 128;
    for (std::size_t c = 0; c < 3; ++c) ASSERT_NEAR(back.rgba[i + c], floats[i + c], step) << i / 4;
  }
  // OpenEXR holds floats: the values come back exactly, alpha included.
  ASSERT_EQ(Run({"decode", input, Path("back.exr")}).status, 0);
  imageio::FloatImage exr;
  ASSERT_EQ(imageio::ReadOpenExr(ReadFileBytes(Path("back.exr")), &exr), S_OK) << base::LastFailure().reason;
  EXPECT_EQ(exr.rgba, floats);
  ASSERT_EQ(Run({"cook", input, "-o", Path("sky.dds"), "-f", "RGBA32F", "-q"}).status, 0);
  const ToolRun run = Run({"decode", Path("sky.dds"), Path("level1.hdr"), "--level", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  imageio::FloatImage level1;
  ASSERT_EQ(imageio::ReadRadiance(ReadFileBytes(Path("level1.hdr")), &level1), S_OK);
  EXPECT_EQ(level1.width, kWidth / 2);
  EXPECT_EQ(level1.height, kHeight / 2);
}

struct GoldenCase {
  const char* label;
  std::vector<std::string> options;
  const char* sha256;
};

class CookHdrGolden : public CookHdr, public testing::WithParamInterface<GoldenCase> {};

TEST_P(CookHdrGolden, WritesTheRecordedBytes) {
  const std::string input = WriteInput("sky.hdr", RadianceFile());
  std::vector<std::string> args = {"cook", input, "-o", Path("out.dds"), "-q"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const ToolRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(tools::Sha256Hex(ReadFileBytes(Path("out.dds"))), GetParam().sha256) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(Table, CookHdrGolden,
                         testing::Values(GoldenCase{"Bc6hNormal",
                                                    {"-f", "BC6H"},
                                                    "5afde9b9b1e6244af43cb517138b90d8be2bfe476d899f9d4aa321e147cc0161"},
                                         GoldenCase{"Bc6hSfFast",
                                                    {"-f", "BC6H_SF", "--quality", "fast"},
                                                    "231dbc3e3f523ef258c3e603979df1aee96f54e2db2a712e8b96141d497ec117"},
                                         GoldenCase{
                                             "Bc6hHighTwoLevelsExposed",
                                             {"-f", "BC6H", "--quality", "high", "--levels", "2", "--exposure", "2"},
                                             "4e20b9acc778e03a4b87ea39362caa8ce74c32f95c255e84cacec5e473681159"}),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.label); });

}  // namespace
