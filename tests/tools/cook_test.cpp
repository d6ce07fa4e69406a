// plenvora-tex cook as a user runs it: level sizes, linear-light filtering, alpha weighting,
// coverage, normal maps, cube maps and volumes, the block formats, refused combinations, and our
// DX10 and cube files opened by Pillow and ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/d3d8.h"
#include "imageio/dds_writer.h"
#include "imageio/image_memory.h"
#include "imageio/loaded_image.h"
#include "tests/support/foreign_decoders.h"
#include "tests/support/image_files.h"
#include "tests/support/tool_run.h"

namespace {

struct Size {
  std::uint32_t width, height;
  bool operator==(const Size&) const = default;
};

// One level of one face read back from an A8R8G8B8 output: bytes B, G, R, A, rows packed.
struct Level {
  Size size;
  Bytes bgra;
  const std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y) const { return &bgra[(y * size.width + x) * 4]; }
};

// faces[f][n]: level n of face f, as the system's DDS reader reads the file.
std::vector<std::vector<Level>> ReadDds(const std::string& path) {
  const Bytes file = ReadFileBytes(path);
  imageio::LoadedImage image;
  EXPECT_EQ(image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr), S_OK) << path;
  std::vector<std::vector<Level>> faces;
  for (const imageio::LoadedImage* face = &image; face != nullptr; face = face->nextFace) {
    faces.emplace_back();
    for (const imageio::LoadedImage* level = face; level != nullptr; level = level->nextLevel) {
      EXPECT_EQ(level->format, D3DFMT_A8R8G8B8);
      const Size size{static_cast<std::uint32_t>(level->right), static_cast<std::uint32_t>(level->bottom)};
      Level out{size, {}};
      for (std::uint32_t y = 0; y < size.height; ++y)
        out.bgra.insert(out.bgra.end(), level->pixels + y * level->pitch,
                        level->pixels + y * level->pitch + size.width * 4);
      faces.back().push_back(std::move(out));
    }
  }
  return faces;
}

class Cook : public TexTool {
 protected:
  // An A8R8G8B8 DDS input of one level; fn gives 0xAARRGGBB.
  std::string Input(const std::string& name, int width, int height, const std::function<std::uint32_t(int, int)>& fn) {
    const std::string path = (dir_ / name).string();
    WriteFileBytes(path, MakeDdsArgb(width, height, 1, [&](int, int x, int y) { return fn(x, y); }));
    return path;
  }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }

  // Cooks the input (level 0 only, into a folder, with a manifest and the extra arguments): exit 0,
  // and exactly one warning that starts with `warning` on stderr and in the manifest, or none
  // when it is empty.
  void ExpectOneWarning(const std::string& input, const std::vector<std::string>& extra, const std::string& warning) {
    std::vector<std::string> args = {"cook", input, "-o", Out("out/"), "--no-mips", "--manifest", Out("m.jsonl")};
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string manifest = ReadText(Out("m.jsonl"));
    if (warning.empty()) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(manifest.find("\"warnings\""), std::string::npos) << manifest;
      return;
    }
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.err.starts_with(input + ": warning: " + warning)) << run.err;
    EXPECT_NE(manifest.find("\"warnings\":[\"" + warning), std::string::npos) << manifest;
  }

  // Cooks the input to A8R8G8B8 with the extra arguments and reads every level back.
  std::vector<Level> CookLevels(const std::string& input, std::vector<std::string> args) {
    std::vector<std::string> all = {"cook", input, "-o", Out("out.dds"), "-f", "A8R8G8B8", "-q"};
    all.insert(all.end(), args.begin(), args.end());
    const ToolRun run = Run(all);
    EXPECT_EQ(run.status, 0) << run.err;
    if (run.status != 0) return {};
    return ReadDds(Out("out.dds"))[0];
  }
};

// ---- level sizes ----

struct SizeCase {
  const char* name;
  int width, height;
  std::vector<std::string> args;
  std::vector<Size> levels;
};

class CookLevelSizes : public Cook, public testing::WithParamInterface<SizeCase> {};

TEST_P(CookLevelSizes, FollowMaxOneFloorHalving) {
  const SizeCase& c = GetParam();
  const std::string input = Input("in.dds", c.width, c.height, [](int x, int y) { return 0xFF000000u | (x * 7 + y); });
  std::vector<Size> sizes;
  for (const Level& level : CookLevels(input, c.args)) sizes.push_back(level.size);
  EXPECT_EQ(sizes, c.levels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CookLevelSizes,
    testing::Values(SizeCase{"OddAndNonSquare", 13, 6, {}, {{13, 6}, {6, 3}, {3, 1}, {1, 1}}},
                    SizeCase{"TallThin", 1, 7, {}, {{1, 7}, {1, 3}, {1, 1}}},
                    SizeCase{"NotAPowerOfTwoGetsItsFullChain", 24, 16, {}, {{24, 16}, {12, 8}, {6, 4}, {3, 2}, {1, 1}}},
                    SizeCase{"LevelsCapsTheChain", 24, 16, {"--levels", "2"}, {{24, 16}, {12, 8}}},
                    SizeCase{"NoMips", 24, 16, {"--no-mips"}, {{24, 16}}},
                    SizeCase{"ResizeOneSideKeepsTheAspect", 24, 16, {"--resize", "x4", "--levels", "1"}, {{6, 4}}},
                    SizeCase{"MaxSize", 24, 16, {"--max-size", "6", "--levels", "1"}, {{6, 4}}},
                    SizeCase{"Pow2Up", 24, 12, {"--pow2", "up", "--levels", "1"}, {{32, 16}}},
                    SizeCase{"Pow2Down", 24, 12, {"--pow2", "down", "--levels", "1"}, {{16, 8}}}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// More levels than the chain holds: the chain is made, and the shortfall said, as convert says it.
TEST_F(Cook, LevelsBeyondTheChainAreWarnedAbout) {
  const std::string input = Input("in.dds", 24, 16, [](int x, int y) { return 0xFF000000u | (x * 7 + y); });
  for (const auto& [levels, warning] : {std::pair{"99", "in.dds: warning: asked for 99 levels, got 5: the chain of a "
                                                        "24x16 texture ends at one texel a side\n"},
                                        std::pair{"5", ""}}) {
    const ToolRun run = Run({"cook", input, "-o", Out("out.dds"), "-f", "A8R8G8B8", "-q", "--levels", levels});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.empty(), *warning == '\0') << run.err;
    if (*warning) {
      EXPECT_TRUE(run.err.ends_with(warning)) << run.err;
    }
    EXPECT_EQ(ReadDds(Out("out.dds"))[0].size(), 5u);
  }
}

// ---- alpha the output cannot hold, and the source's own changes ----

struct LossCase {
  const char* name;
  std::uint32_t (*alpha)(int x, int y);  // the input's alpha at each pixel of an 8 x 8 image
  std::vector<std::string> args;
  const char* warning;  // the start of the one warning, or "" for none
};

class CookAlphaLoss : public Cook, public testing::WithParamInterface<LossCase> {};

// A format that holds less alpha than the input says so in one warning (and the manifest records
// it); exit 0 either way, and a format that keeps the alpha says nothing.
TEST_P(CookAlphaLoss, WarnsOnceWhenTheOutputHoldsLess) {
  const LossCase& c = GetParam();
  // A grey that 5- and 6-bit channels hold exactly, so only the alpha can warn.
  const std::string input = Input("in.dds", 8, 8, [&c](int x, int y) { return c.alpha(x, y) << 24 | 0x101010u; });
  ExpectOneWarning(input, c.args, c.warning);
}

std::uint32_t GradientAlpha(int x, int y) { return static_cast<std::uint32_t>((x + 8 * y) * 4); }
std::uint32_t CutOutAlpha(int x, int) { return x < 4 ? 0u : 255u; }
std::uint32_t OpaqueAlpha(int, int) { return 255u; }

INSTANTIATE_TEST_SUITE_P(
    Cases, CookAlphaLoss,
    testing::Values(
        LossCase{"NoAlphaFormat", GradientAlpha, {"-f", "X8R8G8B8"}, "alpha dropped: 64 texel(s) of level 0 change"},
        LossCase{"SixteenBitColour", GradientAlpha, {"-f", "R5G6B5"}, "alpha dropped: 64 texel(s)"},
        LossCase{"BlockWithoutAlpha", CutOutAlpha, {"-f", "BC4"}, "alpha dropped: 32 texel(s)"},
        // alpha 0 and 4 .. 252: 0 stays, 4 .. 252 change
        LossCase{"OneBitBlocks", GradientAlpha, {"-f", "DXT1"}, "alpha reduced to one bit: 63 texel(s) of level 0"},
        LossCase{"OneBitPixels", GradientAlpha, {"-f", "A1R5G5B5"}, "alpha reduced to one bit: 63 texel(s)"},
        LossCase{"CutOutInOneBit", CutOutAlpha, {"-f", "DXT1"}, ""},
        LossCase{"EightBitAlpha", GradientAlpha, {"-f", "A8R8G8B8"}, ""},
        LossCase{"Bc3", GradientAlpha, {"-f", "DXT5"}, ""},
        LossCase{"ChosenFormat", GradientAlpha, {}, ""},
        LossCase{"OpaqueInput", OpaqueAlpha, {"-f", "R5G6B5"}, ""},
        LossCase{"DroppedOnPurpose", GradientAlpha, {"-f", "DXT1", "--no-alpha"}, ""}),
    [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

struct ColourCase {
  const char* name;
  std::uint32_t (*colour)(int x, int y);  // the input's opaque colour 0xRRGGBB at each pixel of an 8 x 8 image
  std::vector<std::string> args;
  const char* warning;  // the one warning, or "" for none
};

class CookColourLoss : public Cook, public testing::WithParamInterface<ColourCase> {};

// A format that holds less colour than the input (fewer bits, luminance, no colour, channels left
// out) says so in one warning, recorded in the manifest; exit 0; an output that keeps it, nothing.
TEST_P(CookColourLoss, WarnsOnceWhenTheOutputHoldsLess) {
  const ColourCase& c = GetParam();
  const std::string input = Input("in.dds", 8, 8, [&c](int x, int y) { return 0xFF000000u | c.colour(x, y); });
  ExpectOneWarning(input, c.args, c.warning);
}

// Every texel but the few whose channels 5 and 6 bits hold (within 1/255) changes in R5G6B5: 58 of 64.
std::uint32_t Rainbow(int x, int y) {
  return static_cast<std::uint32_t>(x * 31) << 16 | static_cast<std::uint32_t>(y * 29) << 8 | static_cast<std::uint32_t>(71 + x * y);
}
std::uint32_t Grey(int x, int y) { return 0x010101u * static_cast<std::uint32_t>(x * 30 + y); }
std::uint32_t Exact565(int, int) { return 0x100810u; }
std::uint32_t RedAndGreen(int x, int y) { return static_cast<std::uint32_t>(x * 31) << 16 | static_cast<std::uint32_t>(y * 29) << 8; }

INSTANTIATE_TEST_SUITE_P(
    Cases, CookColourLoss,
    testing::Values(
        ColourCase{"FewerBits", Rainbow, {"-f", "R5G6B5"},
                   "colour depth reduced to 5-6-5 bits: 58 texel(s) of level 0 change by more than 1/255 in R5G6B5; "
                   "A8R8G8B8 or BC7 keep 8 bits"},
        ColourCase{"ExactInFewerBits", Exact565, {"-f", "R5G6B5"}, ""},
        ColourCase{"Luminance", Rainbow, {"-f", "L8"},
                   "colour became luminance: 64 texel(s) of level 0 change by more than 1/255 in L8; A8R8G8B8 or "
                   "BC7 keep colour"},
        ColourCase{"GreyInLuminance", Grey, {"-f", "L8", "--linear"}, ""},
        ColourCase{"NoColour", Rainbow, {"-f", "A8"},
                   "colour dropped: 64 texel(s) of level 0 change by more than 1/255 in A8; A8R8G8B8 or BC7 keep "
                   "colour"},
        ColourCase{"OneChannelBlocks", Rainbow, {"-f", "BC4"},
                   "green and blue dropped: 64 texel(s) of level 0 are not grey, and ATI1 (BC4) keeps red only"},
        ColourCase{"GreyInOneChannel", Grey, {"-f", "BC4"}, ""},
        ColourCase{"TwoChannelBlocks", Rainbow, {"-f", "BC5", "--linear"},
                   "blue dropped: ATI2 (BC5) keeps red and green only (--normal-map rebuilds z from them)"},
        ColourCase{"RedAndGreenInTwoChannels", RedAndGreen, {"-f", "BC5", "--linear"}, ""},
        ColourCase{"NormalMapInTwoChannels", Rainbow, {"-f", "BC5", "--normal-map"}, ""},
        ColourCase{"EightBits", Rainbow, {"-f", "A8R8G8B8"}, ""}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// --alpha-threshold N: alpha below N becomes transparent in one-bit alpha (DXT1's three-colour
// blocks, A1R5G5B5), where 128 is the default; a format without one-bit alpha refuses it.
TEST_F(Cook, AlphaThresholdCutsOneBitAlpha) {
  const std::string input = Input("in.dds", 8, 8, [](int x, int y) { return static_cast<std::uint32_t>(x * 32 + y) << 24 | 0x808080u; });
  for (const char* format : {"DXT1", "A1R5G5B5"})
    for (const std::uint32_t threshold : {0u, 128u, 200u}) {
      std::vector<std::string> args = {"cook", input, "-o", Out("cut.dds"), "-f", format, "--no-mips", "-q"};
      if (threshold) args.insert(args.end(), {"--alpha-threshold", std::to_string(threshold)});
      ASSERT_EQ(Run(args).status, 0) << format;
      ASSERT_EQ(Run({"decode", Out("cut.dds"), Out("decoded.dds")}).status, 0) << format;
      const std::vector<Level> levels = ReadDds(Out("decoded.dds"))[0];
      const std::uint32_t cut = threshold ? threshold : 128;
      for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
          EXPECT_EQ(levels[0].Pixel(x, y)[3], x * 32 + y >= cut ? 255 : 0) << format << " " << cut << " " << x << "," << y;
    }
  const ToolRun wrong = Run({"cook", input, "-o", Out("x.dds"), "-f", "DXT5", "--alpha-threshold", "100"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--alpha-threshold cuts alpha to one bit: give a format with one-bit alpha"), std::string::npos)
      << wrong.err;
  const ToolRun zero = Run({"cook", input, "-o", Out("x.dds"), "-f", "DXT1", "--alpha-threshold", "0"});
  EXPECT_EQ(zero.status, 2);
  EXPECT_NE(zero.err.find("--alpha-threshold takes an alpha from 1 to 255, not 0"), std::string::npos) << zero.err;
}

// --height-to-normal: a grey bowl becomes a normal map whose level 0 leans the way the bowl's walls
// do (y up), and every level holds unit vectors.
TEST_F(Cook, HeightToNormalMakesANormalMap) {
  const std::string input = Input("bowl.dds", 16, 16, [](int x, int y) {
    return 0xFF000000u | 0x010101u * static_cast<std::uint32_t>((x - 8) * (x - 8) + (y - 8) * (y - 8));
  });
  const std::vector<Level> levels = CookLevels(input, {"--height-to-normal", "20"});
  ASSERT_EQ(levels.size(), 5u);
  const auto channel = [&](std::uint32_t x, std::uint32_t y, int c) { return int(levels[0].Pixel(x, y)[2 - c]); };
  EXPECT_GT(channel(3, 8, 0), 150) << "the left wall faces right";
  EXPECT_LT(channel(12, 8, 0), 105) << "the right wall faces left";
  EXPECT_LT(channel(8, 3, 1), 105) << "the top wall faces down";
  EXPECT_GT(channel(8, 12, 1), 150) << "the bottom wall faces up";
  for (const Level& level : levels)
    for (std::size_t i = 0; i < level.bgra.size(); i += 4) {
      double squares = 0;
      for (int c = 0; c < 3; ++c) squares += std::pow(level.bgra[i + c] / 127.5 - 1, 2);
      EXPECT_NEAR(std::sqrt(squares), 1.0, 0.02) << "level " << level.size.width;
    }
}

// --no-alpha makes the texture opaque before anything else (so BC1 uses its four-colour blocks),
// and --flip-y turns every image upside down first: level 0 is the unflipped one's rows reversed.
TEST_F(Cook, NoAlphaAndFlipChangeTheSourceFirst) {
  const std::string input =
      Input("in.dds", 4, 6, [](int x, int y) { return (static_cast<std::uint32_t>(x * 40 + y * 3) << 24) | (0x102030u * (y + 1) + x); });
  const std::vector<Level> plain = CookLevels(input, {});
  const std::vector<Level> opaque = CookLevels(input, {"--no-alpha"});
  const std::vector<Level> flipped = CookLevels(input, {"--flip-y"});
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(opaque.size(), 3u);
  ASSERT_EQ(flipped.size(), 3u);
  for (std::uint32_t y = 0; y < 6; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(std::memcmp(flipped[0].Pixel(x, y), plain[0].Pixel(x, 5 - y), 4), 0) << x << "," << y;
      EXPECT_EQ(std::memcmp(opaque[0].Pixel(x, y), plain[0].Pixel(x, y), 3), 0) << x << "," << y;
      EXPECT_EQ(opaque[0].Pixel(x, y)[3], 255) << x << "," << y;
    }
  for (const Level& level : opaque)
    for (std::size_t i = 3; i < level.bgra.size(); i += 4) EXPECT_EQ(level.bgra[i], 255);
  const ToolRun run = Run({"cook", input, "-o", Out("x.dds"), "--no-alpha", "--premultiply"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--no-alpha and --premultiply exclude each other"), std::string::npos) << run.err;
}

// ---- filtering in linear light, alpha weighting, coverage ----

struct CheckerCase {
  const char* name;
  std::vector<std::string> args;
  int low, high;  // level 1's value is one of these
};

class CookChecker : public Cook, public testing::WithParamInterface<CheckerCase> {};

// A 1-pixel black and white checker averages to half the light: 187.5 on the sRGB curve, 127.5 as data.
TEST_P(CookChecker, LevelOneIsTheMeanOfTheLight) {
  const CheckerCase& c = GetParam();
  const std::string input =
      Input("checker.dds", 8, 6, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; });
  const std::vector<Level> levels = CookLevels(input, c.args);
  ASSERT_GE(levels.size(), 2u);
  for (std::size_t i = 0; i < levels[1].bgra.size(); i += 4)
    for (int channel = 0; channel < 3; ++channel) {
      const int value = levels[1].bgra[i + channel];
      ASSERT_TRUE(value == c.low || value == c.high) << "pixel " << i / 4 << ": " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CookChecker,
                         testing::Values(CheckerCase{"Srgb", {}, 187, 188},
                                         CheckerCase{"Linear", {"--linear"}, 127, 128}),
                         [](const testing::TestParamInfo<CheckerCase>& info) { return std::string(info.param.name); });

// Left half opaque green, right half fully transparent red: no level's opaque-side pixels take red.
TEST_F(Cook, TransparentColourDoesNotReachOpaqueNeighbours) {
  const std::string input = Input("cutout.dds", 16, 16, [](int x, int) { return x < 8 ? 0xFF00FF00u : 0x00FF0000u; });
  for (const char* filter : {"box", "tent", "lanczos3"}) {
    const std::vector<Level> levels = CookLevels(input, {"--mip-filter", filter});
    ASSERT_EQ(levels.size(), 5u);
    for (std::size_t n = 1; n < levels.size(); ++n)
      for (std::uint32_t y = 0; y < levels[n].size.height; ++y)
        for (std::uint32_t x = 0; x < levels[n].size.width; ++x) {
          const std::uint8_t* p = levels[n].Pixel(x, y);
          if (p[3] == 0) continue;
          EXPECT_EQ(p[2], 0) << filter << " level " << n << " (" << x << ", " << y << ") red bled in";
          EXPECT_EQ(p[1], 255) << filter << " level " << n << " (" << x << ", " << y << ")";
        }
  }
}

double Coverage(const Level& level, int reference) {
  std::size_t covered = 0;
  for (std::size_t i = 3; i < level.bgra.size(); i += 4) covered += level.bgra[i] >= reference ? 1 : 0;
  return 100.0 * covered / (level.bgra.size() / 4);
}

// A fence of thin anti-aliased diagonal wires: plain box mips let its alpha-test coverage drift,
// --coverage keeps every level within one percentage point of level 0 (checked on the levels of
// at least 256 pixels, where one pixel is less than half a point).
TEST_F(Cook, CoverageStaysWithinOnePointOfLevelZero) {
  const std::string input = Input("fence.dds", 128, 128, [](int x, int y) {
    const auto wireDistance = [](double t) { return std::abs(t / 13.7 - std::round(t / 13.7)) * 13.7; };
    const double d = std::min(wireDistance(x + y + 0.5), wireDistance(x - y + 0.25));
    const double alpha = std::clamp(1.6 - d, 0.0, 1.0);
    return static_cast<std::uint32_t>(std::lround(alpha * 255)) << 24 | 0x406020u;
  });
  const std::vector<Level> kept = CookLevels(input, {"--coverage", "0.5"});
  ASSERT_EQ(kept.size(), 8u);
  const double top = Coverage(kept[0], 128);
  ASSERT_GT(top, 5.0);
  for (std::size_t n = 1; kept[n].bgra.size() / 4 >= 256; ++n)
    EXPECT_NEAR(Coverage(kept[n], 128), top, 1.0) << "level " << n;
  const std::vector<Level> plain = CookLevels(input, {});
  EXPECT_GT(std::abs(Coverage(plain[3], 128) - top), 1.0) << "the fixture shows nothing without --coverage";
}

// Random unit vectors: every level's vectors are unit length within 1/127 after renormalising.
TEST_F(Cook, NormalMapLevelsHaveUnitLength) {
  const std::string input = Input("normals.dds", 32, 16, [](int x, int y) {
    const double a = std::sin(x * 12.9898 + y * 78.233) * 43758.5453, b = std::sin(x * 39.3468 + y * 11.135) * 137.2;
    const double theta = (a - std::floor(a)) * 6.2831853, z = 0.2 + 0.8 * (b - std::floor(b));
    const double r = std::sqrt(1 - z * z);
    const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround((v * 0.5 + 0.5) * 255)); };
    return 0xFF000000u | byte(r * std::cos(theta)) << 16 | byte(r * std::sin(theta)) << 8 | byte(z);
  });
  const std::vector<Level> levels = CookLevels(input, {"--normal-map"});
  ASSERT_EQ(levels.size(), 6u);
  for (std::size_t n = 0; n < levels.size(); ++n)
    for (std::size_t i = 0; i < levels[n].bgra.size(); i += 4) {
      const auto unit = [&](int c) { return levels[n].bgra[i + c] / 127.5 - 1.0; };
      const double length = std::sqrt(unit(2) * unit(2) + unit(1) * unit(1) + unit(0) * unit(0));
      ASSERT_NEAR(length, 1.0, 1.0 / 127) << "level " << n << " pixel " << i / 4;
    }
}

// ---- cube maps and volumes ----

constexpr std::uint32_t kFaceColours[6] = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u,
                                           0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFF00u};

void ExpectFacesSolid(const std::vector<std::vector<Level>>& faces, std::size_t levels) {
  ASSERT_EQ(faces.size(), 6u);
  for (std::size_t f = 0; f < 6; ++f) {
    ASSERT_EQ(faces[f].size(), levels) << "face " << f;
    for (const Level& level : faces[f])
      for (std::size_t i = 0; i < level.bgra.size(); i += 4)
        ASSERT_EQ(imageio::ReadLE32(&level.bgra[i]), kFaceColours[f]) << "face " << f << " " << level.size.width;
  }
}

TEST_F(Cook, CubeAssembledFromSixImagesKeepsEveryFace) {
  std::vector<std::string> args = {"cook", "--cube"};
  for (int f = 0; f < 6; ++f)
    args.push_back(Input("face" + std::to_string(f) + ".dds", 8, 8, [f](int, int) { return kFaceColours[f]; }));
  args.insert(args.end(), {"-o", Out("sky.dds"), "-f", "A8R8G8B8"});
  const ToolRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectFacesSolid(ReadDds(Out("sky.dds")), 4);

  // The cube map back in: the same kind out, every face cooked; a .png cannot hold it.
  const ToolRun again = Run({"cook", Out("sky.dds"), "-o", Out("again.dds"), "-f", "A8R8G8B8", "--levels", "2"});
  ASSERT_EQ(again.status, 0) << again.err;
  ExpectFacesSolid(ReadDds(Out("again.dds")), 2);
  const ToolRun png = Run({"cook", Out("sky.dds"), "-o", Out("sky.png")});
  EXPECT_EQ(png.status, 1);
  EXPECT_NE(png.err.find("a .png holds one image, not the faces or slices of a cube map"), std::string::npos)
      << png.err;
  EXPECT_FALSE(std::filesystem::exists(Out("sky.png")));
}

// Six faces that cannot make a cube: the message names the face and its file; nothing is written.
TEST_F(Cook, CubeOfMismatchedFacesNamesTheFace) {
  struct Mismatch {
    int face, width, height;
    std::string message;  // {face} stands for that face's file, {first} for +X's
  };
  for (const Mismatch& m : {Mismatch{0, 8, 4, "face +X ({face}) is 8 x 4; faces are square"},
                            Mismatch{4, 4, 4, "face +Z ({face}) is 4 x 4, face +X ({first}) 8 x 8; the six faces are one size"}}) {
    std::vector<std::string> args = {"cook", "--cube"};
    for (int f = 0; f < 6; ++f)
      args.push_back(Input("face" + std::to_string(f) + ".dds", f == m.face ? m.width : 8, f == m.face ? m.height : 8,
                           [](int x, int y) { return 0xFF000000u | x << 4 | y; }));
    args.insert(args.end(), {"-o", Out("cube.dds")});
    std::string message = m.message;
    message.replace(message.find("{face}"), 6, args[2 + m.face]);
    if (const std::size_t at = message.find("{first}"); at != std::string::npos) message.replace(at, 7, args[2]);
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "plenvora-tex cook: --cube: " + message + " [bad data]\n");
    EXPECT_FALSE(std::filesystem::exists(Out("cube.dds")));
  }
}

// A 4 x 4 x 4 volume whose slices differ: the output is a volume of the full chain 4, 2, 1 whose
// top level holds every slice.
TEST_F(Cook, VolumeInGivesAVolumeOut) {
  std::vector<Bytes> slices;
  for (std::uint32_t z = 0; z < 4; ++z) {
    slices.emplace_back();
    for (int i = 0; i < 16; ++i) Put32(slices.back(), 0xFF000000u | (z * 60) << 16 | i * 10);
  }
  Bytes volumeBytes;
  for (const Bytes& slice : slices) Append(volumeBytes, slice);
  const imageio::DdsLevel level{volumeBytes.data(), 16, 64};
  imageio::DdsTexture texture{D3DFMT_A8R8G8B8, 4, 4, std::span(&level, 1), nullptr};
  texture.depth = 4;
  Bytes file;
  ASSERT_EQ(imageio::EncodeDds(texture, &file), "");
  WriteFileBytes(Out("volume.dds"), file);

  const ToolRun run = Run({"cook", Out("volume.dds"), "-o", Out("cooked.dds"), "-f", "A8R8G8B8", "--linear"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes out = ReadFileBytes(Out("cooked.dds"));
  ASSERT_EQ(out.size(), 128u + 4 * 4 * 4 * 4 + 2 * 2 * 2 * 4 + 4);
  EXPECT_EQ(imageio::ReadLE32(out.data() + 24), 4u) << "depth";
  EXPECT_EQ(imageio::ReadLE32(out.data() + 28), 3u) << "levels";
  EXPECT_EQ(imageio::ReadLE32(out.data() + 112) & 0x200000u, 0x200000u) << "volume";
  EXPECT_EQ(Bytes(out.begin() + 128, out.begin() + 128 + 256), volumeBytes) << "level 0: every slice as it was";

  const ToolRun png = Run({"cook", Out("volume.dds"), "-o", Out("volume.png")});
  EXPECT_EQ(png.status, 1);
  EXPECT_NE(png.err.find("slices of a volume"), std::string::npos) << png.err;
}

// Damaged inputs fail alone with a line naming the problem, and leave no output.
TEST_F(Cook, DamagedInputsFailWithTheirReason) {
  Bytes volumeBytes(4 * 4 * 4 * 3, 0x40);  // three slices
  const imageio::DdsLevel level{volumeBytes.data(), 16, 64};
  imageio::DdsTexture texture{D3DFMT_A8R8G8B8, 4, 4, std::span(&level, 1), nullptr};
  texture.depth = 3;
  Bytes volume;
  ASSERT_EQ(imageio::EncodeDds(texture, &volume), "");
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"short_volume.dds", Bytes(volume.begin(), volume.end() - 1),
       "DDS: file ends inside level 0 of face 0 [bad data]"},
      {"volume_without_slice_0.dds", Bytes(volume.begin(), volume.begin() + 140), "[bad data]"},
      {"text.png", Text("not an image at all"), "[bad data]"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(Out(c.name), c.bytes);
    const ToolRun run = Run({"cook", Out(c.name), "-o", Out("out.dds"), "-q"});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.name << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(Out("out.dds"))) << c.name;
  }
}

// ---- output formats ----

struct FormatCase {
  const char* name;
  std::vector<std::string> args;
  std::uint32_t fourCc;          // of the legacy header
  std::uint32_t bytesPerLevel0;  // a 16 x 8 level
};

class CookFormats : public Cook, public testing::WithParamInterface<FormatCase> {};

TEST_P(CookFormats, WriteTheirBlocksWithFullChains) {
  const FormatCase& c = GetParam();
  const std::string input =
      Input("in.dds", 16, 8, [](int x, int y) { return (x * 16u) << 24 | (y * 30u) << 8 | x * 9u; });
  std::vector<std::string> args = {"cook", input, "-o", Out("out.dds")};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ToolRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes out = ReadFileBytes(Out("out.dds"));
  ASSERT_GE(out.size(), 128u);
  EXPECT_EQ(imageio::ReadLE32(out.data() + 84), c.fourCc);
  EXPECT_EQ(imageio::ReadLE32(out.data() + 28), 5u) << "16x8 .. 1x1";
  EXPECT_EQ(imageio::ReadLE32(out.data() + 20), c.bytesPerLevel0) << "linear size";
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, CookFormats,
    testing::Values(FormatCase{"Bc1", {"-f", "bc1"}, MakeFourCC('D', 'X', 'T', '1'), 64},
                    FormatCase{"Dxt3High", {"-f", "DXT3", "--quality", "high"}, MakeFourCC('D', 'X', 'T', '3'), 128},
                    FormatCase{"Bc3Fast", {"-f", "Bc3", "--quality", "fast"}, MakeFourCC('D', 'X', 'T', '5'), 128},
                    FormatCase{
                        "Bc4Perceptual", {"-f", "bc4", "--weights", "perceptual"}, MakeFourCC('A', 'T', 'I', '1'), 64},
                    FormatCase{"Bc5", {"-f", "BC5", "--linear"}, MakeFourCC('A', 'T', 'I', '2'), 128}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// ---- PNG output ----

// --png-level changes how the file is compressed, never the pixels: stored (0) and the hardest
// level (9) both read back as the level cooked, and differ from each other and from the default.
TEST_F(Cook, PngLevelCompressesTheSamePixels) {
  const std::string input = Input(
      "in.dds", 32, 16, [](int x, int y) { return 0xFF000000u | (x * 8u) << 16 | (y * 16u) << 8 | (x ^ y) * 8u; });
  const char* levels[] = {nullptr, "0", "9"};
  Bytes files[3];
  for (int i = 0; i < 3; ++i) {
    const std::string output = Out("out" + std::to_string(i) + ".png");
    std::vector<std::string> args = {"cook", input, "-o", output, "-f", "A8R8G8B8", "--level", "1"};
    if (levels[i] != nullptr) args.insert(args.end(), {"--png-level", levels[i]});
    const ToolRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    files[i] = ReadFileBytes(output);
  }
  EXPECT_NE(files[0], files[1]);
  EXPECT_NE(files[1], files[2]);
  EXPECT_GT(files[1].size(), files[2].size()) << "stored is larger than level 9";
  Bytes pixels[3];
  for (int i = 0; i < 3; ++i) {
    imageio::LoadedImage image;
    ASSERT_EQ(image.ReadImage(files[i].data(), static_cast<std::uint32_t>(files[i].size()), nullptr), S_OK) << i;
    ASSERT_EQ(image.right, 16);
    ASSERT_EQ(image.bottom, 8);
    for (int y = 0; y < 8; ++y)
      pixels[i].insert(pixels[i].end(), image.pixels + y * image.pitch, image.pixels + y * image.pitch + 64);
  }
  EXPECT_EQ(pixels[1], pixels[0]);
  EXPECT_EQ(pixels[2], pixels[0]);
}

// ---- DDS inputs of every header and block format cook writes ----

struct ReadBackCase {
  const char* name;
  std::vector<std::string> args;  // of the cook that writes the input
  int channels;                   // R, G, B, A compared, the first this many
  int tolerance;                  // largest difference from the source
};

class CookReadsItsOutput : public Cook, public testing::WithParamInterface<ReadBackCase> {};

// A file cook writes (DX10 header, ATI1/ATI2, BC4/BC5 under DX10, BC7) is a cook input in turn: cooked
// again to A8R8G8B8, its top level gives the source's pixels (exactly, or within the block
// format's error on a smooth gradient).
TEST_P(CookReadsItsOutput, AsTheSourcePixels) {
  const ReadBackCase& c = GetParam();
  const auto source = [](int x, int y) { return 0xFF000000u | (x * 16u) << 16 | (y * 32u) << 8 | 0x80u; };
  const std::string input = Input("in.dds", 16, 8, source);
  std::vector<std::string> args = {"cook", input, "-o", Out("mid.dds"), "--no-mips", "-q"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ToolRun first = Run(args);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::vector<Level> levels = CookLevels(Out("mid.dds"), {"--no-mips", "--linear"});
  ASSERT_EQ(levels.size(), 1u);
  ASSERT_EQ(levels[0].size, (Size{16, 8}));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t want = source(x, y);
      const std::uint8_t* got = levels[0].Pixel(x, y);  // B, G, R, A
      const int rgba[4] = {got[2], got[1], got[0], got[3]};
      for (int ch = 0; ch < c.channels; ++ch) {
        const int wanted = ch == 3 ? int(want >> 24) : int(want >> (16 - 8 * ch) & 0xFF);
        EXPECT_LE(std::abs(rgba[ch] - wanted), c.tolerance) << "pixel " << x << "," << y << " channel " << ch;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CookReadsItsOutput,
                         testing::Values(ReadBackCase{"Dx10Argb", {"-f", "A8R8G8B8", "--dds", "dx10"}, 4, 0},
                                         ReadBackCase{
                                             "Dx10ArgbLinear", {"-f", "A8R8G8B8", "--dds", "dx10", "--linear"}, 4, 0},
                                         ReadBackCase{"Ati1", {"-f", "bc4", "--linear"}, 1, 4},
                                         ReadBackCase{"Ati2", {"-f", "bc5", "--linear"}, 2, 4},
                                         ReadBackCase{"Dx10Bc4", {"-f", "bc4", "--linear", "--dds", "dx10"}, 1, 4},
                                         ReadBackCase{"Dx10Bc5", {"-f", "bc5", "--linear", "--dds", "dx10"}, 2, 4},
                                         ReadBackCase{"Bc7", {"-f", "bc7"}, 4, 4},
                                         ReadBackCase{"Dx10Bc7Srgb", {"-f", "bc7", "--dds", "dx10"}, 4, 4}),
                         [](const testing::TestParamInfo<ReadBackCase>& info) { return std::string(info.param.name); });

// ---- refused combinations ----

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;  // after "cook in.dds -o OUT"
  const char* output;
  std::string problem;
};

// What an unknown -f lists: every format cook writes, then the BCn names.
constexpr char kCookFormats[] =
    "R8G8B8 A8R8G8B8 X8R8G8B8 R5G6B5 X1R5G5B5 A1R5G5B5 A4R4G4B4 R3G3B2 A8 A8R3G3B2 X4R4G4B4 L8 A8L8 A4L4 DXT1 "
    "DXT2 DXT3 DXT4 DXT5 A8B8G8R8 ATI1 ATI2 BC7 RGBA16F RGBA32F R11G11B10F RGB9E5 BC6H BC6H_SF RGBA16 ASTC4x4 "
    "ASTC5x4 ASTC5x5 ASTC6x5 ASTC6x6 ASTC8x5 ASTC8x6 ASTC8x8 ASTC10x5 ASTC10x6 ASTC10x8 ASTC10x10 ASTC12x10 ASTC12x12 "
    "(BC1 to BC5 name DXT1, DXT3, DXT5, ATI1, ATI2)";

class CookRefuses : public Cook, public testing::WithParamInterface<RefusedCase> {};

TEST_P(CookRefuses, WithExitTwoAndOneLine) {
  const RefusedCase& c = GetParam();
  const std::string input = Input("in.dds", 4, 4, [](int, int) { return 0xFF808080u; });
  std::vector<std::string> args = {"cook", input, "-o", Out(c.output)};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ToolRun run = Run(args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "plenvora-tex cook: " + c.problem + "\n");
  EXPECT_FALSE(std::filesystem::exists(Out(c.output)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CookRefuses,
    testing::Values(
        RefusedCase{
            "NoMipsAndLevels", {"--no-mips", "--levels", "3"}, "o.dds", "--no-mips and --levels contradict each other"},
        RefusedCase{"NormalMapPremultiplied",
                    {"--normal-map", "--premultiply"},
                    "o.dds",
                    "--normal-map and --premultiply exclude each other"},
        RefusedCase{"Dx10ForAPng", {"--dds", "dx10"}, "o.png", "--dds sets the header of a .dds output, not of a .png or .ktx2"},
        RefusedCase{"LevelForADds",
                    {"--level", "1"},
                    "o.dds",
                    "--level chooses the level of a .png output; a .dds or .ktx2 holds every level"},
        RefusedCase{"Bc5AsSrgbColour",
                    {"-f", "bc5", "--dds", "dx10"},
                    "o.dds",
                    "ATI2 has no sRGB DXGI format; give --linear for data in ATI2 or choose a colour format"},
        RefusedCase{
            "PaletteFormat", {"-f", "p8"}, "o.dds", "P8 is a palette format, and cook does not choose palettes"},
        RefusedCase{"UnknownFormatNearBc7",
                    {"-f", "bc7u"},
                    "o.dds",
                    "unknown format 'bc7u'; did you mean BC7? the formats are " + std::string(kCookFormats)},
        RefusedCase{"UnknownFormat",
                    {"-f", "bc9h"},
                    "o.dds",
                    "unknown format 'bc9h'; did you mean BC6H? the formats are " + std::string(kCookFormats)},
        RefusedCase{"AstcIntoDds", {"-f", "astc6x6"}, "o.dds", "DDS cannot hold ASTC; write .ktx2 or .astc"},
        RefusedCase{"AstcIntoDx10Dds", {"-f", "ASTC4x4", "--dds", "dx10"}, "o.dds", "DDS cannot hold ASTC; write .ktx2 or .astc"},
        RefusedCase{"Bc7IntoAstcFile",
                    {"-f", "bc7"},
                    "o.astc",
                    "an .astc file holds ASTC blocks only; choose one with -f (ASTC4x4 to ASTC12x12)"},
        RefusedCase{"NoFormatIntoAstcFile",
                    {},
                    "o.astc",
                    "an .astc file holds ASTC blocks only; choose one with -f (ASTC4x4 to ASTC12x12)"},
        RefusedCase{"UnknownQuality", {"--quality", "best"}, "o.dds", "--quality takes fast|normal|high, not 'best'"},
        RefusedCase{"UnknownWeights", {"--weights", "luma"}, "o.dds", "--weights takes uniform|perceptual, not 'luma'"},
        RefusedCase{"HeightScaleZero", {"--height-to-normal", "0"}, "o.dds",
                    "--height-to-normal takes a scale above 0 (texels of height for a height of 1), not '0'"},
        RefusedCase{"HeightToNormalPremultiplied", {"--height-to-normal", "2", "--premultiply"}, "o.dds",
                    "--height-to-normal and --premultiply exclude each other"},
        RefusedCase{"PremultiplyWithoutAlpha",
                    {"-f", "x8r8g8b8", "--premultiply"},
                    "o.dds",
                    "--premultiply needs a format with alpha; X8R8G8B8 has none"},
        RefusedCase{"CubeOfOneImage", {"--cube"}, "o.dds", "--cube takes six images, +X -X +Y -Y +Z -Z, not 1"},
        RefusedCase{"PngLevelBeyondZlibs", {"--png-level", "10"}, "o.png", "--png-level must be from 0 to 9"},
        RefusedCase{
            "PngLevelForADds", {"--png-level", "9"}, "o.dds", "--png-level sets the compression of a .png output"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ---- independent decoders ----

// Pillow reads our DX10 R8G8B8A8_UNORM_SRGB file and gives the pixels our legacy file holds.
TEST_F(Cook, PillowOpensOurDx10FileWithOurPixels) {
  if (!foreign::HavePillow()) GTEST_SKIP() << "no Pillow (python3-pil)";
  const std::string input = Input("in.dds", 12, 10, [](int x, int y) {
    return (255u - x * 9) << 24 | (x * 21u) << 16 | (y * 25u) << 8 | ((x ^ y) * 17u);
  });
  const ToolRun run = Run({"cook", input, "-o", Out("dx10.dds"), "-f", "A8B8G8R8", "--dds", "dx10"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes file = ReadFileBytes(Out("dx10.dds"));
  EXPECT_EQ(imageio::ReadLE32(file.data() + 128), 29u) << "R8G8B8A8_UNORM_SRGB";
  const std::vector<Level> legacy = CookLevels(input, {});
  Bytes rgba = legacy[0].bgra;
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  EXPECT_EQ(foreign::DecodeWithPillow(Out("dx10.dds")), rgba);
}

// ImageMagick reads every face of our cube map, and Pillow its first face.
TEST_F(Cook, ImageMagickAndPillowOpenOurCubeMap) {
  if (!foreign::HaveImageMagick() || !foreign::HavePillow()) GTEST_SKIP() << "no ImageMagick or Pillow";
  std::vector<std::string> args = {"cook", "--cube"};
  for (int f = 0; f < 6; ++f)
    args.push_back(Input("face" + std::to_string(f) + ".dds", 4, 4,
                         [f](int x, int y) { return 0xFF000000u | (f * 40u) << 16 | (x * 60u) << 8 | y * 60u; }));
  args.insert(args.end(), {"-o", Out("cube.dds"), "-f", "A8R8G8B8", "--no-mips"});
  const ToolRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes expected;
  for (const std::vector<Level>& face : ReadDds(Out("cube.dds"))) Append(expected, face[0].bgra);
  for (std::size_t i = 0; i < expected.size(); i += 4) std::swap(expected[i], expected[i + 2]);
  EXPECT_EQ(foreign::DecodeWithImageMagick(Out("cube.dds")), expected);
  EXPECT_EQ(foreign::DecodeWithPillow(Out("cube.dds")), Bytes(expected.begin(), expected.begin() + 64));
}

}  // namespace
