// plenvora-tex convert: the pixels the loader's rules prescribe for every format and every
// filter, worked out by hand on small images; bad input; batches; pools; PNG output.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "tests/support/image_bytes.h"
#include "tests/support/test_paths.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDdsHeaderBytes = 128;
constexpr std::size_t kPaletteBytes = 1024;

// A binary PPM of the given red, green and blue bytes, row by row.
Bytes Ppm(std::uint32_t width, std::uint32_t height, const Bytes& rgb) {
  Bytes file = Text("P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n");
  Append(file, rgb);
  return file;
}

// Red values on black, one row.
Bytes RedRow(const std::vector<std::uint8_t>& reds) {
  Bytes rgb;
  for (const std::uint8_t red : reds) Append(rgb, {red, 0, 0});
  return Ppm(static_cast<std::uint32_t>(reds.size()), 1, rgb);
}

// A8R8G8B8 pixels as stored: blue, green, red, alpha.
Bytes Bgra(const std::vector<std::uint32_t>& argb) {
  Bytes bytes;
  for (const std::uint32_t pixel : argb) Put32(bytes, pixel);
  return bytes;
}

class ConvertTool : public TexTool {
 protected:
  std::string Write(const std::string& name, const Bytes& bytes) const {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Level data of a DDS file this tool wrote, after the header (and palette).
  static Bytes LevelBytes(const Bytes& dds, bool palettized) {
    const std::size_t start = kDdsHeaderBytes + (palettized ? kPaletteBytes : 0);
    return dds.size() < start ? Bytes{} : Bytes(dds.begin() + static_cast<std::ptrdiff_t>(start), dds.end());
  }

  // Files in the test folder other than the tool's captured output.
  std::vector<std::string> OtherFiles(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name != "stdout" && name != "stderr" && !entry.is_directory()) names.push_back(name);
    }
    return names;
  }
};

// ---- Every format of the table at the image's size ----------------------------------------

// 4 x 4, columns 0 and 1 white, columns 2 and 3 black: 1.0 and 0.0 in every channel encode to
// a field's maximum and 0 whatever the dither offset, so each format's bytes follow from its
// layout alone.
Bytes WhiteBlackImage() {
  Bytes rgb;
  for (int y = 0; y < 4; ++y)
    for (const std::uint8_t v : {255, 255, 0, 0}) Append(rgb, {v, v, v});
  return Ppm(4, 4, rgb);
}

struct FormatCase {
  const char* name;
  Bytes level;  // level 0 of the DDS output
  bool palettized = false;
};

// Four rows of white, white, black, black pixels of `bytesPerPixel` little-endian bytes each.
Bytes PlainLevel(std::uint32_t white, std::uint32_t black, int bytesPerPixel) {
  Bytes level;
  for (int y = 0; y < 4; ++y)
    for (const std::uint32_t pixel : {white, white, black, black})
      for (int b = 0; b < bytesPerPixel; ++b) Put8(level, pixel >> (8 * b));
  return level;
}

Bytes FourTimes(const Bytes& row) {
  Bytes level;
  for (int i = 0; i < 4; ++i) Append(level, row);
  return level;
}

// The black/white block of the block codec's rules: four-colour mode, color0 0xFFFF (white),
// color1 0x0000, white pixels index 0 and black pixels index 1 (0b01'01'00'00 per row).
const Bytes kBlackWhiteColourBlock = {0xFF, 0xFF, 0x00, 0x00, 0x50, 0x50, 0x50, 0x50};

Bytes WithColourBlock(Bytes alphaBlock) {
  Append(alphaBlock, kBlackWhiteColourBlock);
  return alphaBlock;
}

class ConvertFormats : public ConvertTool, public testing::WithParamInterface<FormatCase> {};

TEST_P(ConvertFormats, LevelBytesFollowTheFormatsLayout) {
  const FormatCase& c = GetParam();
  const std::string input = Write("in.ppm", WhiteBlackImage()), output = Path("out.dds");
  const ToolRun run = Run({"convert", input, "-o", output, "-f", c.name, "--levels", "1", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(LevelBytes(ReadFileBytes(output), c.palettized), c.level);
  const ToolRun info = Run({"info", output});
  if (info.status == 0) {  // the reader knows only eleven of the formats
    EXPECT_NE(info.out.find(std::string("\"format\":\"") + c.name + "\""), std::string::npos) << info.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    TwentyThreeFormats, ConvertFormats,
    testing::Values(
        FormatCase{"R8G8B8", PlainLevel(0xFFFFFF, 0, 3)}, FormatCase{"A8R8G8B8", PlainLevel(0xFFFFFFFF, 0xFF000000, 4)},
        // The image is X8R8G8B8 itself: a same-size copy keeps the reader's X bytes (0xFF).
        FormatCase{"X8R8G8B8", PlainLevel(0xFFFFFFFF, 0xFF000000, 4)}, FormatCase{"R5G6B5", PlainLevel(0xFFFF, 0, 2)},
        FormatCase{"X1R5G5B5", PlainLevel(0x7FFF, 0, 2)}, FormatCase{"A1R5G5B5", PlainLevel(0xFFFF, 0x8000, 2)},
        FormatCase{"A4R4G4B4", PlainLevel(0xFFFF, 0xF000, 2)}, FormatCase{"R3G3B2", PlainLevel(0xFF, 0, 1)},
        FormatCase{"A8", PlainLevel(0xFF, 0xFF, 1)}, FormatCase{"A8R3G3B2", PlainLevel(0xFFFF, 0xFF00, 2)},
        FormatCase{"X4R4G4B4", PlainLevel(0x0FFF, 0, 2)}, FormatCase{"L8", PlainLevel(0xFF, 0, 1)},
        FormatCase{"A8L8", PlainLevel(0xFFFF, 0xFF00, 2)}, FormatCase{"A4L4", PlainLevel(0xFF, 0xF0, 1)},
        // The image has no palette, so the working palette is 256 opaque white entries: every
        // pixel is nearest to entry 0 (the first of equals).
        FormatCase{"A8P8", PlainLevel(0xFF00, 0xFF00, 2), true}, FormatCase{"P8", PlainLevel(0, 0, 1), true},
        // Studio-range BT.601: white Y 235, black Y 16, U = V = 128 for both.
        FormatCase{"UYVY", FourTimes({128, 235, 128, 235, 128, 16, 128, 16})},
        FormatCase{"YUY2", FourTimes({235, 128, 235, 128, 16, 128, 16, 128})},
        FormatCase{"DXT1", kBlackWhiteColourBlock},
        // Explicit alpha: all nibbles 15. Interpolated alpha: alpha0 = alpha1 = 255, indices 0.
        // DXT2 and DXT4 premultiply by alpha 1, which changes nothing.
        FormatCase{"DXT2", WithColourBlock(Repeat(0xFF, 8))}, FormatCase{"DXT3", WithColourBlock(Repeat(0xFF, 8))},
        FormatCase{"DXT4", WithColourBlock({0xFF, 0xFF, 0, 0, 0, 0, 0, 0})},
        FormatCase{"DXT5", WithColourBlock({0xFF, 0xFF, 0, 0, 0, 0, 0, 0})}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The conversion refuses to turn colour values into signed bump values, whatever the filter;
// the loader reports the failure and nothing is written.
class ConvertBumpFormats : public ConvertTool, public testing::WithParamInterface<const char*> {};

TEST_P(ConvertBumpFormats, FailWithTheLoadersMessage) {
  const std::string input = Write("in.ppm", WhiteBlackImage()), output = Path("out.dds");
  const ToolRun run = Run({"convert", input, "-o", output, "-f", GetParam()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, input + ": colour images do not convert into the bump format " + GetParam() + " [unsupported]\n");
  EXPECT_EQ(OtherFiles(dir_), std::vector<std::string>{"in.ppm"});
}

INSTANTIATE_TEST_SUITE_P(SixFormats, ConvertBumpFormats,
                         testing::Values("V8U8", "L6V5U5", "X8L8V8U8", "Q8W8V8U8", "V16U16", "W11V11U10"));

// ---- Resizing with each filter ----------------------------------------------------------

// Source: one row of red 0, 160, 80, 208 (green and blue 0) into A8R8G8B8 without dither.
struct FilterCase {
  const char* name;
  std::vector<std::string> options;
  Bytes level;
};

class ConvertFilters : public ConvertTool, public testing::WithParamInterface<FilterCase> {};

TEST_P(ConvertFilters, ResampledPixels) {
  const FilterCase& c = GetParam();
  const std::string input = Write("in.ppm", RedRow({0, 160, 80, 208})), output = Path("out.dds");
  std::vector<std::string> args = {"convert", input, "-o", output, "-f", "A8R8G8B8", "--levels", "1"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ToolRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(LevelBytes(ReadFileBytes(output), false), c.level);
}

INSTANTIATE_TEST_SUITE_P(
    EachFilter, ConvertFilters,
    testing::Values(
        // None: the top-left corner is copied, the rest is transparent black.
        FilterCase{"None",
                   {"--width", "6", "--height", "2", "--filter", "none"},
                   Bgra({0xFF000000, 0xFFA00000, 0xFF500000, 0xFFD00000, 0, 0, 0, 0, 0, 0, 0, 0})},
        // Point, 4 -> 3: step (4 << 16) / 3 samples source columns 0, 1, 2.
        FilterCase{"Point", {"--width", "3", "--filter", "point"}, Bgra({0xFF000000, 0xFFA00000, 0xFF500000})},
        // Linear, 4 -> 2: destination 0 sits at source -0.5, half of column 0 and half of the
        // wrapped column 3 (104), or all of column 0 when clamped; destination 1 = (160 + 80) / 2.
        FilterCase{"Linear", {"--width", "2", "--filter", "linear"}, Bgra({0xFF680000, 0xFF780000})},
        FilterCase{"LinearClamped", {"--width", "2", "--filter", "linear+clamp-u"}, Bgra({0xFF000000, 0xFF780000})},
        // Tent, 4 -> 2 clamped: 0.5 s0 + 0.4375 s1 + 0.0625 s2 = 75 and 0.0625 s1 + 0.4375 s2 +
        // 0.5 s3 = 149; wrapped: 0.4375 (s0 + s1) + 0.0625 (s2 + s3) = 88 and 0.0625 (s0 + s1) +
        // 0.4375 (s2 + s3) = 136.
        FilterCase{"TentClamped", {"--width", "2", "--filter", "tent+clamp-u+clamp-v"}, Bgra({0xFF4B0000, 0xFF950000})},
        FilterCase{"Tent", {"--width", "2", "--filter", "tent"}, Bgra({0xFF580000, 0xFF880000})},
        // Box, exact half: (0 + 160) / 2 and (80 + 208) / 2.
        FilterCase{"Box", {"--width", "2", "--filter", "box"}, Bgra({0xFF500000, 0xFF900000})}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// A 2 x 2 image of red 0, 40, 80, 120 with a second level made by the mip filter.
struct MipCase {
  const char* name;
  const char* mipFilter;
  std::uint32_t level1;
};

class ConvertMipFilters : public ConvertTool, public testing::WithParamInterface<MipCase> {};

TEST_P(ConvertMipFilters, SecondLevel) {
  const MipCase& c = GetParam();
  const std::string input = Write("in.ppm", Ppm(2, 2, {0, 0, 0, 40, 0, 0, 80, 0, 0, 120, 0, 0}));
  const std::string output = Path("out.dds");
  std::vector<std::string> args = {"convert", input, "-o", output, "-f", "A8R8G8B8", "--filter", "none"};
  if (c.mipFilter != nullptr) args.insert(args.end(), {"--mip-filter", c.mipFilter});
  const ToolRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes expected = Bgra({0xFF000000, 0xFF280000, 0xFF500000, 0xFF780000});
  Append(expected, Bgra({c.level1}));
  EXPECT_EQ(LevelBytes(ReadFileBytes(output), false), expected);
  const ToolRun info = Run({"info", output});
  EXPECT_NE(info.out.find("\"mipLevels\":2,\"format\":\"A8R8G8B8\""), std::string::npos) << info.out;
}

INSTANTIATE_TEST_SUITE_P(Filters, ConvertMipFilters,
                         testing::Values(MipCase{"DefaultIsBox", nullptr, 0xFF3C0000},  // (0+40+80+120)/4
                                         MipCase{"Point", "point", 0xFF000000}),        // source pixel (0, 0)
                         [](const testing::TestParamInfo<MipCase>& info) { return std::string(info.param.name); });

TEST_F(ConvertTool, InfoShowsTheFormatAndMipCountAskedFor) {
  const std::string input = Write("in.ppm", WhiteBlackImage()), output = Path("out.dds");
  ASSERT_EQ(Run({"convert", input, "-o", output, "-f", "DXT5", "--levels", "2"}).status, 0);
  const ToolRun info = Run({"info", output});
  EXPECT_EQ(info.out, "{\"file\":\"" + output +
                          "\",\"width\":4,\"height\":4,\"depth\":1,\"mipLevels\":2,\"format\":\"DXT5\",\"faces\":1}\n");
}

// Any case and the BCn names pick the same row as its table name.
TEST_F(ConvertTool, FormatNamesAsPeopleTypeThem) {
  const std::string input = Write("in.ppm", WhiteBlackImage());
  for (const auto& [typed, tableName] : {std::pair{"bc1", "DXT1"}, std::pair{"Bc2", "DXT3"}, std::pair{"BC3", "DXT5"},
                                         std::pair{"dxt5", "DXT5"}, std::pair{"a8r8g8b8", "A8R8G8B8"}}) {
    const std::string typedOut = Path(std::string("typed_") + typed + ".dds"), tableOut = Path("table.dds");
    ASSERT_EQ(Run({"convert", input, "-o", typedOut, "-f", typed, "-q"}).status, 0) << typed;
    ASSERT_EQ(Run({"convert", input, "-o", tableOut, "-f", tableName, "-q"}).status, 0) << tableName;
    EXPECT_EQ(ReadFileBytes(typedOut), ReadFileBytes(tableOut)) << typed;
  }
}

TEST_F(ConvertTool, ColorKeyTurnsMatchingPixelsTransparentBlack) {
  const std::string input = Write("in.ppm", RedRow({0, 160, 80, 208})), output = Path("out.dds");
  const ToolRun run = Run({"convert", input, "-o", output, "--color-key", "0xFFA00000", "--levels", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  // X8R8G8B8 with a key becomes A8R8G8B8; the key matches the pixel of red 160.
  EXPECT_EQ(LevelBytes(ReadFileBytes(output), false), Bgra({0xFF000000, 0, 0xFF500000, 0xFFD00000}));
}

TEST_F(ConvertTool, EveryPoolGivesTheSameTexture) {
  const std::string input = Write("in.ppm", WhiteBlackImage());
  Bytes first;
  for (const char* pool : {"default", "managed", "systemmem"}) {
    const std::string output = Path(std::string(pool) + ".dds");
    ASSERT_EQ(Run({"convert", input, "-o", output, "-f", "R5G6B5", "--pool", pool}).status, 0) << pool;
    const Bytes dds = ReadFileBytes(output);
    if (first.empty()) first = dds;
    EXPECT_EQ(dds, first) << pool;
  }
}

// ---- PNG output -------------------------------------------------------------------------

struct PngCase {
  const char* name;
  const char* format;
  std::uint8_t colorType;  // 2 RGB, 6 RGBA
};

class ConvertPng : public ConvertTool, public testing::WithParamInterface<PngCase> {};

TEST_P(ConvertPng, RgbWithoutAlphaRgbaWithIt) {
  const PngCase& c = GetParam();
  const std::string input = Write("in.ppm", WhiteBlackImage()), output = Path("out.png");
  ASSERT_EQ(Run({"convert", input, "-o", output, "-f", c.format}).status, 0);
  const Bytes png = ReadFileBytes(output);
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png[25], c.colorType);
  imageio::LoadedImage image;
  ASSERT_EQ(image.ReadImage(png.data(), static_cast<std::uint32_t>(png.size()), nullptr), S_OK);
  EXPECT_EQ(RowOf(image, 3, 16), Bgra({0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000}));
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertPng,
                         testing::Values(PngCase{"R5G6B5", "R5G6B5", 2}, PngCase{"A8R8G8B8", "A8R8G8B8", 6},
                                         PngCase{"DXT1", "DXT1", 6}, PngCase{"L8", "L8", 2}),
                         [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST_F(ConvertTool, PngShowsTheChosenLevel) {
  const std::string input = Write("in.ppm", Ppm(2, 2, {0, 0, 0, 40, 0, 0, 80, 0, 0, 120, 0, 0}));
  const std::string output = Path("level1.png");
  ASSERT_EQ(Run({"convert", input, "-o", output, "--level", "1", "--filter", "none"}).status, 0);
  const Bytes png = ReadFileBytes(output);
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  ASSERT_EQ(image.ReadImage(png.data(), static_cast<std::uint32_t>(png.size()), &info), S_OK);
  EXPECT_EQ(info.width, 1u);
  EXPECT_EQ(RowOf(image, 0, 3), (Bytes{0, 0, 60}));  // box average of the red values

  const ToolRun beyond = Run({"convert", input, "-o", Path("level5.png"), "--level", "5"});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.err, input + ": there is no level 5: the texture has 2 level(s)\n");
  EXPECT_FALSE(fs::exists(Path("level5.png")));
}

TEST_F(ConvertTool, PngLevelChangesTheFileNotThePixels) {
  const std::string input = Write("in.ppm", WhiteBlackImage());
  Bytes files[2];
  for (int i = 0; i < 2; ++i) {
    const std::string output = Path("out" + std::to_string(i) + ".png");
    std::vector<std::string> args = {"convert", input, "-o", output, "-f", "A8R8G8B8"};
    if (i == 1) args.insert(args.end(), {"--png-level", "0"});
    ASSERT_EQ(Run(args).status, 0);
    files[i] = ReadFileBytes(output);
    imageio::LoadedImage image;
    ASSERT_EQ(image.ReadImage(files[i].data(), static_cast<std::uint32_t>(files[i].size()), nullptr), S_OK);
    EXPECT_EQ(RowOf(image, 3, 16), Bgra({0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000})) << i;
  }
  EXPECT_NE(files[0], files[1]);
}

// ---- Bad input ----------------------------------------------------------------------------

struct BadCase {
  const char* name;
  std::vector<std::string> args;  // "IN" is the good input, "TEXT" a text file, "OUT" the output folder
  int status;
  const char* stderrHas;
};

class ConvertBadInput : public ConvertTool, public testing::WithParamInterface<BadCase> {};

TEST_P(ConvertBadInput, OneClearMessageAndNoOutput) {
  const BadCase& c = GetParam();
  const std::string good = Write("in.ppm", WhiteBlackImage()), text = Write("notes.txt", Text("not an image\n"));
  fs::create_directories(dir_ / "out");
  std::vector<std::string> args = {"convert"};
  for (const std::string& arg : c.args)
    args.push_back(arg == "IN" ? good : arg == "TEXT" ? text : arg == "OUT" ? Path("out") : arg);
  const ToolRun run = Run(args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.status == 2 ? 2 : 1) << run.err;
  EXPECT_TRUE(OtherFiles(dir_ / "out").empty());
  EXPECT_EQ(OtherFiles(dir_).size(), 2u);  // the two inputs
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertBadInput,
    testing::Values(
        BadCase{"MissingFile", {"missing.png", "-o", "OUT"}, 1, "missing.png: No such file or directory [I/O]"},
        BadCase{"NotAnImage", {"TEXT", "-o", "OUT"}, 1, "notes.txt: not a recognised image format [bad data]"},
        BadCase{
            "UnknownFormat", {"IN", "-o", "OUT", "-f", "RGB565"}, 2, "unknown format 'RGB565'; the formats are R8G8B8"},
        BadCase{"MistypedFormat",
                {"IN", "-o", "OUT", "-f", "dxt6"},
                2,
                "unknown format 'dxt6'; did you mean DXT1? the formats are R8G8B8"},
        BadCase{"UnknownFilter", {"IN", "-o", "OUT", "--filter", "cubic"}, 2, "unknown --filter 'cubic'"},
        BadCase{
            "UnknownFilterFlag", {"IN", "-o", "OUT", "--mip-filter", "box+wrap"}, 2, "unknown --mip-filter 'box+wrap'"},
        BadCase{"FormatTheProfileRefuses",
                {"IN", "-o", "OUT", "-f", "V8U8", "--device", "dx8-default"},
                1,
                "the dx8-default profile has no format that can stand in for V8U8 [unsupported]"},
        BadCase{"UnknownProfile", {"IN", "-o", "OUT", "--device", "voodoo"}, 2, "unknown --device 'voodoo'"},
        BadCase{"ZeroWidth", {"IN", "-o", "OUT", "--width", "0"}, 2, "--width must be from 1 to 16384"},
        BadCase{"AbsurdHeight", {"IN", "-o", "OUT", "--height", "4000000000"}, 2, "--height must be from 1 to 16384"},
        BadCase{"BadColorKey", {"IN", "-o", "OUT", "--color-key", "red"}, 2, "--color-key takes 0xAARRGGBB, not 'red'"},
        BadCase{"UnknownPool", {"IN", "-o", "OUT", "--pool", "video"}, 2, "unknown --pool 'video'"},
        BadCase{"NoWorkers", {"IN", "-o", "OUT", "-j", "0"}, 2, "-j must be at least 1"},
        BadCase{"NoOutput", {"IN"}, 2, "no -o OUT given"},
        BadCase{"UnknownOutputKind",
                {"IN", "-o", "out.tga"},
                2,
                "OUT must end in .dds, .png or .ktx2, be a folder (ending in /) or be -"},
        BadCase{
            "LevelForDds", {"IN", "-o", "OUT/x.dds", "--level", "1"}, 2, "--level chooses the level of a .png output"},
        BadCase{"PngLevelBeyondZlibs",
                {"IN", "-o", "OUT/x.png", "--png-level", "10"},
                2,
                "--png-level must be from 0 to 9"},
        BadCase{"PngLevelForDds",
                {"IN", "-o", "OUT/x.dds", "--png-level", "9"},
                2,
                "--png-level sets the compression of a .png output"},
        BadCase{"InputsSharingAName", {"IN", "sub/in.png", "-o", "OUT"}, 2, "would both be written to"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// ---- Why a file failed --------------------------------------------------------------------------

// Damaged and foreign inputs, each one file.
Bytes CutPng() {
  Bytes png = ReadFileBytes(FixturePath("png_rgb_8bit.png"));
  png.resize(60);
  return png;
}
Bytes CmykJpeg() { return ReadFileBytes(FixturePath("jpeg_cmyk.jpg")); }
Bytes Gif() { return Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}; }
Bytes Empty() { return {}; }
Bytes TooWideDds() {
  Bytes dds = {'D', 'D', 'S', ' '};
  for (std::uint32_t v : {124u, 0x1007u, 1u, 0x80000000u}) Put32(dds, v);  // size, flags, height, width
  dds.resize(84, 0);
  Put32(dds, D3DFMT_DXT1);
  dds.resize(128 + 8, 0);
  return dds;
}

struct ReasonCase {
  const char* name;
  Bytes (*input)();
  std::vector<std::string> options;
  const char* line;  // after "FILE: "
};

class ConvertReasons : public ConvertTool, public testing::WithParamInterface<ReasonCase> {};

TEST_P(ConvertReasons, TheErrorLineNamesTheReasonAndItsKind) {
  const ReasonCase& c = GetParam();
  const std::string input = c.input ? Write("in.bin", c.input()) : Write("in.ppm", WhiteBlackImage());
  std::vector<std::string> args = {"convert", input, "-o", Path("out.dds")};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ToolRun run = Run(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, input + ": " + c.line + "\n");
  EXPECT_FALSE(fs::exists(Path("out.dds")));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ConvertReasons,
    testing::Values(ReasonCase{"CutPng", CutPng, {}, "PNG: file ends inside the IDAT data [bad data]"},
                    ReasonCase{
                        "CmykJpeg", CmykJpeg, {}, "JPEG: CMYK images of 4 components are not supported [unsupported]"},
                    ReasonCase{"Gif", Gif, {}, "not a supported image format (GIF) [unsupported]"},
                    ReasonCase{"TooWideDds",
                               TooWideDds,
                               {},
                               "DDS: 2147483648 x 1 pixels exceed the largest side, 2147483647 [over a limit]"},
                    ReasonCase{"EmptyFile", Empty, {}, "the file is empty [bad data]"},
                    ReasonCase{"FormatTheProfileLacks",
                               nullptr,
                               {"-f", "V8U8", "--device", "dx8-default"},
                               "the dx8-default profile has no format that can stand in for V8U8 [unsupported]"}),
    [](const testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

// Files of one batch fail on different threads at once; each line keeps its own file's reason.
TEST_F(ConvertTool, ReasonsOfABatchStayWithTheirFiles) {
  struct Failing {
    const char* name;
    Bytes (*input)();
    const char* line;
  };
  const Failing kinds[] = {
      {"cut", CutPng, "PNG: file ends inside the IDAT data [bad data]"},
      {"cmyk", CmykJpeg, "JPEG: CMYK images of 4 components are not supported [unsupported]"},
      {"gif", Gif, "not a supported image format (GIF) [unsupported]"},
      {"wide", TooWideDds, "DDS: 2147483648 x 1 pixels exceed the largest side, 2147483647 [over a limit]"},
  };
  std::vector<std::string> args = {"convert"};
  std::vector<std::string> expected;
  for (int round = 0; round < 10; ++round) {
    for (const Failing& kind : kinds) {
      const std::string input = Write(kind.name + std::to_string(round) + ".bin", kind.input());
      args.push_back(input);
      expected.push_back(input + ": " + kind.line);
    }
    args.push_back(Write("good" + std::to_string(round) + ".ppm", WhiteBlackImage()));
  }
  fs::create_directories(dir_ / "out");
  args.insert(args.end(), {"-o", Path("out"), "-j", "4", "-q"});
  const ToolRun run = Run(args);
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = run.err.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(run.err.substr(start, end - start));
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

// ---- Batches --------------------------------------------------------------------------------

TEST_F(ConvertTool, BatchOf200FilesWithTwoJobs) {
  constexpr int kFiles = 200;
  std::vector<std::string> args = {"convert"};
  for (int i = 0; i < kFiles; ++i) {
    const std::uint8_t red = static_cast<std::uint8_t>(i), green = static_cast<std::uint8_t>(255 - i);
    args.push_back(Write("in" + std::to_string(i) + ".ppm", Ppm(2, 1, {red, green, 7, green, red, 9})));
  }
  args.push_back(Write("broken.ppm", Text("P6\n2 1\n255\n")));  // too short: one failure among them
  fs::create_directories(dir_ / "out");
  args.insert(args.end(), {"-o", Path("out"), "-j", "2", "-f", "A8R8G8B8"});
  const ToolRun run = Run(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Path("broken.ppm") + ": PPM: 2 x 1 pixels need more than the 5 bytes left [bad data]\n");
  EXPECT_EQ(run.out, "converted 200 of 201 file(s)\n");
  for (int i = 0; i < kFiles; ++i) {
    const std::uint32_t red = static_cast<std::uint32_t>(i), green = 255u - red;
    const Bytes dds = ReadFileBytes(Path("out/in" + std::to_string(i) + ".dds"));
    ASSERT_EQ(LevelBytes(dds, false).size() >= 8, true) << i;
    EXPECT_EQ(Bytes(dds.begin() + kDdsHeaderBytes, dds.begin() + kDdsHeaderBytes + 8),
              Bgra({0xFF000007 | red << 16 | green << 8, 0xFF000009 | green << 16 | red << 8}))
        << i;
  }
  EXPECT_FALSE(fs::exists(Path("out/broken.dds")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), kFiles);
}

TEST_F(ConvertTool, FolderNamesNeverLeaveTheFolder) {
  fs::create_directories(dir_ / "out" / "deep");
  const std::string input = Write("in.ppm", WhiteBlackImage());
  // The input named through parent folders still lands directly in the output folder.
  const std::string roundabout = (dir_ / "out" / "deep" / ".." / ".." / "in.ppm").string();
  ASSERT_EQ(Run({"convert", roundabout, "-o", Path("out/deep")}).status, 0);
  EXPECT_TRUE(fs::exists(Path("out/deep/in.dds")));
  EXPECT_EQ(OtherFiles(dir_ / "out"), std::vector<std::string>{"in.dds"});
}

// A progress line goes to stderr only when it is a terminal (`script` gives the tool one); the
// batch test above shows that a file gets none.
TEST_F(ConvertTool, ProgressLineOnlyOnATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const std::string a = Write("a.ppm", WhiteBlackImage()), b = Write("b.ppm", WhiteBlackImage());
  fs::create_directories(dir_ / "out");
  for (const bool quiet : {false, true}) {
    const std::string command =
        TexToolPath() + " convert " + a + " " + b + " -o " + Path("out") + " -j 1" + (quiet ? " -q" : "");
    const std::string typescript = Path(quiet ? "quiet.txt" : "shown.txt");
    ASSERT_EQ(std::system(("script -qec '" + command + "' '" + typescript + "' >/dev/null").c_str()), 0);
    const std::string screen = ReadText(typescript);
    if (quiet) {
      EXPECT_EQ(screen.find("files, 0 failed"), std::string::npos) << screen;
    } else {
      EXPECT_NE(screen.find("\r1/2 files, 0 failed\r2/2 files, 0 failed"), std::string::npos) << screen;
    }
  }
}

// The tool reads its inputs itself, so any name the file system holds converts: UTF-8 with and
// without a Windows-1252 form, and bytes that are not UTF-8 at all.
TEST_F(ConvertTool, NamesInAnyEncodingConvert) {
  for (const std::string name : {"caf\xC3\xA9", "\xE6\x97\xA5", "raw\xFF\xFE"}) {
    const std::string input = Write(name + ".ppm", WhiteBlackImage()), output = Path(name + ".dds");
    const ToolRun run = Run({"convert", input, "-o", output, "-q"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(output)) << name;
  }
}

TEST_F(ConvertTool, DeviceListPrintsTheProfiles) {
  const ToolRun run = Run({"convert", "--device", "list"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("dx8-default "), std::string::npos);
  EXPECT_NE(run.out.find("modern "), std::string::npos);
}

}  // namespace
