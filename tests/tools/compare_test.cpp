// plenvora-tex compare: PSNR and largest difference worked out by hand; our DDS output checked
// against Pillow's decoder through it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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
// and 500 / 6 (28.9226 dB). Channels that agree read 999. SSIM of a 2 x 1 image is one window of
// equal weights over luma 0.299 R + 0.587 G + 0.114 B: worked out from the formula's moments.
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
                             "\"psnr\":{\"r\":999.0000,\"g\":999.0000,\"b\":999.0000,\"a\":999.0000,\"rgb\":999.0000},"
                             "\"maxDiff\":{\"r\":0,\"g\":0,\"b\":0,\"a\":0},\"ssim\":1.000000"},
                    PsnrCase{"RedOff",
                             {10, 0, 0, 0, 0, 0},
                             "\"psnr\":{\"r\":31.1411,\"g\":999.0000,\"b\":999.0000,\"a\":999.0000,\"rgb\":35.9123},"
                             "\"maxDiff\":{\"r\":10,\"g\":0,\"b\":0,\"a\":0},\"ssim\":0.716828"},
                    PsnrCase{"RedAndGreenOff",
                             {10, 0, 0, 0, 20, 0},
                             "\"psnr\":{\"r\":31.1411,\"g\":25.1205,\"b\":999.0000,\"a\":999.0000,\"rgb\":28.9226},"
                             "\"maxDiff\":{\"r\":10,\"g\":20,\"b\":0,\"a\":0},\"ssim\":0.080663"}),
    [](const testing::TestParamInfo<PsnrCase>& info) { return std::string(info.param.name); });

TEST_F(CompareTool, RefusesImagesOfDifferentSizesAndUnreadableFiles) {
  const std::string two = Ppm("two.ppm", Bytes(6, 0)), three = Ppm("three.ppm", Bytes(9, 0));
  const ToolRun sizes = Run({"compare", two, three});
  EXPECT_EQ(sizes.status, 1);
  EXPECT_EQ(sizes.err, "plenvora-tex compare: " + two + " is 2x1 but " + three +
                           " is 3x1; only images of the same size compare [unsupported]\n");
  EXPECT_EQ(sizes.out, "");
  const std::string missing = (dir_ / "missing.png").string();
  const ToolRun unreadable = Run({"compare", two, missing});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err, missing + ": No such file or directory [I/O]\n");
  const ToolRun usage = Run({"compare", two});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("needs exactly two images A and B"), std::string::npos);
}

// Every level of two cooked textures, one line each; textures of different shapes are refused.
TEST_F(CompareTool, AllLevelsGivesALinePerLevel) {
  const std::string png = FixturePath("png_rgba_8bit.png");  // 19 x 11: five levels
  const std::string a = (dir_ / "a.dds").string(), b = (dir_ / "b.dds").string(), c = (dir_ / "c.dds").string();
  ASSERT_EQ(Run({"cook", png, "-o", a, "-f", "A8R8G8B8", "-q"}).status, 0);
  ASSERT_EQ(Run({"cook", png, "-o", b, "-f", "DXT5", "-q"}).status, 0);
  ASSERT_EQ(Run({"cook", png, "-o", c, "-f", "DXT5", "-q", "--levels", "2"}).status, 0);
  const ToolRun run = Run({"compare", a, b, "--all-levels"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string names = "{\"a\":\"" + a + "\",\"b\":\"" + b + "\",\"face\":0,\"level\":";
  std::istringstream lines(run.out);
  int level = 0;
  for (std::string line; std::getline(lines, line); ++level) {
    EXPECT_TRUE(line.starts_with(names + std::to_string(level) + ",\"width\":")) << line;
    EXPECT_NE(line.find("\"ssim\":"), std::string::npos) << line;
  }
  EXPECT_EQ(level, 5);
  const ToolRun shapes = Run({"compare", a, c, "--all-levels"});
  EXPECT_EQ(shapes.status, 1);
  EXPECT_EQ(shapes.err, "plenvora-tex compare: " + a + " has 1 face(s) of 5 level(s) but " + c +
                            " 1 of 2; --all-levels compares textures of the same shape [unsupported]\n");
  EXPECT_EQ(shapes.out, "");
}

// A DXT5 normal map with x in alpha ("1g0r", as the README suggests) compares as a normal map
// only with the swizzle undone.
TEST_F(CompareTool, SwizzleUndoesHowCookWroteB) {
  const std::string normal = (dir_ / "normal.dds").string(), dxt5nm = (dir_ / "dxt5nm.dds").string();
  // A bowl of heights, 16 x 16, grey.
  Bytes heights = Text("P6\n16 16\n255\n");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      for (int c = 0; c < 3; ++c) heights.push_back(static_cast<std::uint8_t>((x - 8) * (x - 8) + (y - 8) * (y - 8)));
  const fs::path bowl = dir_ / "bowl.ppm";
  std::ofstream(bowl, std::ios::binary).write(reinterpret_cast<const char*>(heights.data()), heights.size());
  ASSERT_EQ(Run({"cook", bowl.string(), "-o", normal, "-f", "A8R8G8B8", "-q", "--height-to-normal", "40"}).status, 0);
  ASSERT_EQ(Run({"cook", normal, "-o", dxt5nm, "-f", "DXT5", "-q", "--normal-map", "--swizzle", "1g0r"}).status, 0);
  const auto meanAngle = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"compare", normal, dxt5nm, "--normal-map"};
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    double mean = -1;
    const std::size_t at = run.out.find("\"angle\":{\"mean\":");
    if (at != std::string::npos) std::sscanf(run.out.c_str() + at, "\"angle\":{\"mean\":%lf", &mean);
    return mean;
  };
  const double undone = meanAngle({"--swizzle", "1g0r"}), raw = meanAngle({});
  EXPECT_GT(undone, 0.0) << "DXT5 loses a little";
  EXPECT_LT(undone, 3.0);
  EXPECT_GT(raw, 20.0);
  const ToolRun wrong = Run({"compare", normal, dxt5nm, "--swizzle", "xyzw"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--swizzle takes four of r, g, b, a, 0, 1 as cook's --swizzle wrote B, not 'xyzw'"),
            std::string::npos) << wrong.err;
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

namespace {

struct AngleCase {
  const char* name;
  Bytes b;            // compared with two pixels of red and green 255: the normal (1, 1, 0) / sqrt 2
  const char* angle;  // the JSON of the angles
};

class CompareNormalMaps : public CompareTool, public testing::WithParamInterface<AngleCase> {};

// Red and green 255 rebuild z as 0: (1, 1, 0) / sqrt 2. Green 0 turns it by a right angle, red and
// green 0 point it the other way; the mean and the largest angle are over the two pixels.
TEST_P(CompareNormalMaps, AddTheAnglesBetweenTheNormals) {
  const AngleCase& c = GetParam();
  const std::string a = Ppm("a.ppm", {255, 255, 0, 255, 255, 0}), b = Ppm("b.ppm", c.b);
  const ToolRun run = Run({"compare", a, b, "--normal-map"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::size_t at = run.out.find(",\"angle\":");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(at), std::string(",\"angle\":") + c.angle + "}\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareNormalMaps,
    testing::Values(AngleCase{"Identical", {255, 255, 0, 255, 255, 9}, "{\"mean\":0.0000,\"max\":0.0000}"},
                    AngleCase{"OneQuarterTurn", {255, 255, 0, 255, 0, 0}, "{\"mean\":45.0000,\"max\":90.0000}"},
                    AngleCase{"HalfAndQuarterTurns", {0, 0, 0, 255, 0, 0}, "{\"mean\":135.0000,\"max\":180.0000}"}),
    [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

}  // namespace
