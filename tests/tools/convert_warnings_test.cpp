// plenvora-tex convert says on stderr when the texture holds less than was asked (fewer levels,
// a rounded size, one side given, cube faces or volume slices left out, a colour key without
// alpha); the texture is still written and the exit status stays 0.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/image_bytes.h"
#include "tests/support/image_files.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

Bytes GreyPpm(std::uint32_t width, std::uint32_t height) {
  Bytes file = Text("P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n");
  // std::size_t{width} widens the width before multiplying, so the pixel count is computed in
  // size_t and not in 32 bits; a 6x4 image gets 72 bytes of 0x80, which makes every pixel mid
  // grey.
  Append(file, Bytes(std::size_t{width} * height * 3, 0x80));
  return file;
}

// Writes value little-endian into the four bytes from `at`. For example, 0x200000 becomes 00 00 20
// 00. The caller must leave at least four bytes from `at`.
void Set32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 4x4 A8R8G8B8 DDS of one level with `layers` copies of it, announced in caps2 (and depth).
Bytes LayeredDds(std::uint32_t caps2, std::uint32_t depth, int layers) {
  Bytes dds =
      MakeDdsArgb(4, 4, 1, [](int, int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 16 + y); });
  // Level 0 is everything after the 128-byte header, so the loop appends layers - 1 more copies
  // and the file holds `layers` identical layers in all.
  const Bytes layer(dds.begin() + 128, dds.end());
  for (int i = 1; i < layers; ++i) Append(dds, layer);
  // Offsets count from the start of the file, including the 4-byte magic, so 24 is the header's
  // depth and 112 is its caps2.
  Set32(dds, 24, depth);
  Set32(dds, 112, caps2);
  return dds;
}

Bytes Square4() { return GreyPpm(4, 4); }
Bytes Wide6() { return GreyPpm(6, 4); }
// 0xFE00 is the cube-map flag plus all six face flags, matching the six layers; the expected
// warning counts 5 faces after the first.
Bytes Cube() { return LayeredDds(0xFE00, 0, 6); }
// 0x200000 is the volume flag with depth 3 and three slices, so the warning counts 2 slices after
// the first.
Bytes Volume() { return LayeredDds(0x200000, 3, 3); }

struct WarningCase {
  const char* name;
  Bytes (*input)();
  // Appended after the fixed arguments, so a case can add or override flags without repeating the
  // paths.
  std::vector<std::string> options;
  const char* warning;              // after "IN: warning: " ("" for none)
  const char* commandWarning = "";  // after "plenvora-tex convert: warning: "
};

class ConvertWarnings : public TexTool, public testing::WithParamInterface<WarningCase> {};

TEST_P(ConvertWarnings, SaysWhatIsMissingAndStillWrites) {
  const WarningCase& c = GetParam();
  const std::string input = (dir_ / "in.bin").string(), output = (dir_ / "out.dds").string();
  WriteFileBytes(input, c.input());
  // -q is always passed, yet the expected stderr still holds the warnings, so quiet mode must not
  // silence them.
  std::vector<std::string> args = {"convert", input, "-o", output, "-q"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ToolRun run = Run(args);
  EXPECT_EQ(run.status, 0);
  std::string expected;
  // The command's own warning comes before the one naming the input. An empty string adds no line,
  // so NothingMissing and OpaqueColorKey expect stderr to be exactly empty. ColorKeyWithoutAlpha
  // shows 0xFF00FF widened to 0x00FF00FF, with alpha 00.
  if (*c.commandWarning != '\0') expected += std::string("plenvora-tex convert: warning: ") + c.commandWarning + "\n";
  if (*c.warning != '\0') expected += input + ": warning: " + c.warning + "\n";
  EXPECT_EQ(run.err, expected);
  // Every case must still write the texture, whatever was left out.
  EXPECT_TRUE(fs::exists(output));
}

// Each case's name field becomes the test name, so names must be unique and valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertWarnings,
    testing::Values(
        WarningCase{"NothingMissing", Square4, {}, ""},
        WarningCase{"FewerLevelsOffPowerOfTwo",
                    Wide6,
                    {"--levels", "3"},
                    "asked for 3 levels, got 1: the modern profile gives a texture whose sides are not powers of two "
                    "one level; plenvora-tex cook makes every level at any size"},
        WarningCase{"FullChainOffPowerOfTwo",
                    Wide6,
                    {},
                    "asked for the full chain of 3 levels, got 1: the modern profile gives a texture whose sides are "
                    "not powers of two one level; plenvora-tex cook makes every level at any size"},
        WarningCase{"MoreLevelsThanTheChain",
                    Square4,
                    {"--levels", "5"},
                    "asked for 5 levels, got 3: a 4x4 texture has 3; plenvora-tex cook makes every level at any size"},
        WarningCase{"ProfileWithoutMipmaps",
                    Square4,
                    {"--device", "no-mip"},
                    "asked for the full chain of 3 levels, got 1: the no-mip profile gives 1; plenvora-tex cook makes "
                    "every level at any size"},
        WarningCase{"SizeRounded",
                    Wide6,
                    {"--device", "dx8-default", "--levels", "1"},
                    "the dx8-default profile rounded 6x4 to 8x4"},
        WarningCase{"WidthAlone",
                    Square4,
                    {"--width", "2", "--levels", "1"},
                    "--width without --height keeps the image's height, 4"},
        WarningCase{"HeightAlone",
                    Square4,
                    {"--height", "8", "--levels", "1"},
                    "--height without --width keeps the image's width, 4"},
        WarningCase{"CubeFacesLeftOut", Cube, {"--levels", "1"}, "the cube map's 5 faces after the first are left out"},
        WarningCase{
            "VolumeSlicesLeftOut", Volume, {"--levels", "1"}, "the volume's 2 slices after the first are left out"},
        WarningCase{"ColorKeyWithoutAlpha",
                    Square4,
                    {"--color-key", "0xFF00FF"},
                    "",
                    "--color-key 0x00FF00FF has alpha 00, so it keys only transparent pixels; 0xFFFF00FF keys opaque "
                    "ones"},
        WarningCase{"OpaqueColorKey", Square4, {"--color-key", "0xFFFF00FF"}, ""}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

}  // namespace
