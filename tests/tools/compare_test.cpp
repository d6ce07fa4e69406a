// plenvora-tex compare: PSNR and largest difference worked out by hand; our DDS output checked
// against Pillow's decoder through it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/foreign_decoders.h"
#include "tests/support/image_bytes.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

class CompareTool : public TexTool {
 protected:
  // A 2 x 1 binary PPM of two red, green, blue pixels.
  std::string Ppm(const std::string& name, const Bytes& rgb) const {
    Bytes file = Text("P6\n" + std::to_string(rgb.size() / 3) + " 1\n255\n");
    Append(file, rgb);
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    return path.string();
  }
};

struct PsnrCase {
  const char* name;
  Bytes b;             // compared with two black pixels
  const char* report;  // the JSON after the file names and size
};

class CompareAgainstBlack : public CompareTool, public testing::WithParamInterface<PsnrCase> {};

// PSNR = 10 log10(255^2 / MSE): red off by 10 in one of two pixels gives MSE 50 (31.1411 dB);
// over red, green and blue MSE 100 / 6 (35.9123 dB). Green off by 20 as well: 200 (25.1205 dB)
// and 500 / 6 (28.9226 dB). Channels that agree read "inf".
TEST_P(CompareAgainstBlack, OneJsonLine) {
  const PsnrCase& c = GetParam();
  const std::string a = Ppm("a.ppm", Bytes(6, 0)), b = Ppm("b.ppm", c.b);
  const ToolRun run = Run({"compare", a, b});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "{\"a\":\"" + a + "\",\"b\":\"" + b + "\",\"width\":2,\"height\":1," + c.report + "}\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareAgainstBlack,
    testing::Values(PsnrCase{"Identical", Bytes(6, 0),
                             "\"psnr\":{\"r\":\"inf\",\"g\":\"inf\",\"b\":\"inf\",\"a\":\"inf\",\"rgb\":\"inf\"},"
                             "\"maxDiff\":{\"r\":0,\"g\":0,\"b\":0,\"a\":0}"},
                    PsnrCase{"RedOff",
                             {10, 0, 0, 0, 0, 0},
                             "\"psnr\":{\"r\":31.1411,\"g\":\"inf\",\"b\":\"inf\",\"a\":\"inf\",\"rgb\":35.9123},"
                             "\"maxDiff\":{\"r\":10,\"g\":0,\"b\":0,\"a\":0}"},
                    PsnrCase{"RedAndGreenOff",
                             {10, 0, 0, 0, 20, 0},
                             "\"psnr\":{\"r\":31.1411,\"g\":25.1205,\"b\":\"inf\",\"a\":\"inf\",\"rgb\":28.9226},"
                             "\"maxDiff\":{\"r\":10,\"g\":20,\"b\":0,\"a\":0}"}),
    [](const testing::TestParamInfo<PsnrCase>& info) { return std::string(info.param.name); });

TEST_F(CompareTool, RefusesImagesOfDifferentSizesAndUnreadableFiles) {
  const std::string two = Ppm("two.ppm", Bytes(6, 0)), three = Ppm("three.ppm", Bytes(9, 0));
  const ToolRun sizes = Run({"compare", two, three});
  EXPECT_EQ(sizes.status, 1);
  EXPECT_EQ(sizes.err, "plenvora-tex compare: " + two + " is 2x1 but " + three +
                           " is 3x1; only images of the same size compare\n");
  EXPECT_EQ(sizes.out, "");
  const std::string missing = (dir_ / "missing.png").string();
  const ToolRun unreadable = Run({"compare", two, missing});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err, missing + ": No such file or directory [I/O]\n");
  const ToolRun usage = Run({"compare", two});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("needs exactly two images A and B"), std::string::npos);
}

struct PillowCase {
  const char* format;
  unsigned colourTolerance;  // Pillow truncates the colours between DXT endpoints, we round
};

class OurDdsInPillow : public CompareTool, public testing::WithParamInterface<PillowCase> {};

TEST_P(OurDdsInPillow, DecodesToWhatOurDecoderGives) {
  if (!foreign::HavePillow()) GTEST_SKIP() << "no Pillow";
  const PillowCase& c = GetParam();
  const std::string dds = (dir_ / "ours.dds").string(), png = (dir_ / "pillow.png").string();
  ASSERT_EQ(Run({"convert", FixturePath("png_rgba_8bit.png"), "-o", dds, "-f", c.format}).status, 0);
  const std::string script = std::string(foreign::kPython) + " -c \"import PIL.Image as I; I.open('" + dds +
                             "').convert('RGBA').save('" + png + "')\"";
  ASSERT_EQ(std::system(script.c_str()), 0);
  const ToolRun run = Run({"compare", dds, png});
  ASSERT_EQ(run.status, 0) << run.err;
  unsigned r = 99, g = 99, b = 99, a = 99;
  const std::size_t at = run.out.find("\"maxDiff\":");
  ASSERT_NE(at, std::string::npos) << run.out;
  ASSERT_EQ(std::sscanf(run.out.c_str() + at, "\"maxDiff\":{\"r\":%u,\"g\":%u,\"b\":%u,\"a\":%u}", &r, &g, &b, &a), 4);
  EXPECT_LE(r, c.colourTolerance);
  EXPECT_LE(g, c.colourTolerance);
  EXPECT_LE(b, c.colourTolerance);
  EXPECT_EQ(a, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, OurDdsInPillow,
                         testing::Values(PillowCase{"DXT1", 1}, PillowCase{"DXT5", 1}, PillowCase{"A8R8G8B8", 0}),
                         [](const testing::TestParamInfo<PillowCase>& info) { return std::string(info.param.format); });

}  // namespace
