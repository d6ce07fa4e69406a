// plenvora-tex cook -f BC7 as a user runs it: the texture read back through the tool's own reader
// (every level and face of the right size, opaque stays opaque, the encoder's options in the
// bytes, quality against the source), the DX10 header BC7 always gets, and Pillow reading our
// file as our decoder does.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "imageio/any_image.h"
#include "imageio/image_memory.h"
#include "pixel/format_table.h"
#include "pixel/rgba_doors.h"
#include "tests/support/foreign_decoders.h"
#include "tests/support/image_files.h"
#include "tests/support/tool_run.h"

namespace {

constexpr int kWidth = 40, kHeight = 28;  // 10 x 7 blocks; level 1 has a partial block row
constexpr int kCubeSide = 16;

// A photo-like picture as 0xAARRGGBB: shading across the image, a hard edge, fine grain; each
// seed another picture. Translucent pictures fade from opaque on the left to nearly clear.
std::uint32_t PhotoPixel(int x, int y, int seed, bool translucent) {
  const std::uint32_t grain = ((x * 7919u + y * 104729u + seed * 31u) * 2654435761u) >> 29;  // 0 to 7
  const std::uint32_t r = 30 + x * 4 + grain, g = 50 + y * 5 + (x > 23 ? 60 : 0) + grain;
  const std::uint32_t b = 190 - (x + y) * 2 + seed * 3 + grain;
  const std::uint32_t a = translucent ? 255u - x * 6u : 255u;
  return a << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// The picture's pixels as bytes R, G, B, A.
Bytes PhotoRgba(int width, int height, int seed, bool translucent) {
  Bytes rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = PhotoPixel(x, y, seed, translucent);
      for (const int shift : {16, 8, 0, 24}) Put8(rgba, argb >> shift);
    }
  return rgba;
}

double RgbPsnr(const Bytes& a, const Bytes& b) {
  double squares = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = double(a[i]) - double(b[i]);
    squares += d * d;
    ++count;
  }
  return squares == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / squares);
}

struct Level {
  std::uint32_t width, height;
  Bytes rgba;    // decoded as the tool decodes it
  Bytes stored;  // the level's blocks as the file holds them
  bool operator==(const Level&) const = default;
};

// A DDS file as the tool's reader reads it: faces[f][n] is level n of face f, in BC7.
std::vector<std::vector<Level>> ReadBc7(const std::string& path) {
  const Bytes file = ReadFileBytes(path);
  imageio::AnyImage image;
  EXPECT_EQ(imageio::ReadAnyImage(file, &image), S_OK) << path;
  EXPECT_EQ(static_cast<std::uint32_t>(image.info.format), pixel::kFormatBc7);
  std::vector<std::vector<Level>> faces(image.faces);
  for (std::uint32_t f = 0; f < image.faces; ++f)
    for (std::uint32_t n = 0; n < image.info.mipLevels; ++n) {
      const imageio::LoadedImage& record = *image.Record(f, n);
      const auto width = static_cast<std::uint32_t>(record.right), height = static_cast<std::uint32_t>(record.bottom);
      Level level{width, height, Bytes(std::size_t{width} * height * 4), {}};
      EXPECT_EQ(pixel::DecodeToRgba8(image.Box(f, n), level.rgba.data(), std::size_t{width} * 4), "");
      const std::size_t blockBytes = bcn::EncodedBytes(bcn::Format::kBC7, width, height);
      level.stored.assign(record.pixels, record.pixels + blockBytes);
      faces[f].push_back(std::move(level));
    }
  return faces;
}

class CookBc7 : public TexTool {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // A one-level A8R8G8B8 DDS of the picture.
  std::string PhotoInput(const std::string& name, int side, int seed, bool translucent) {
    WriteFileBytes(Path(name), MakeDdsArgb(side == 0 ? kWidth : side, side == 0 ? kHeight : side, 1,
                                           [&](int, int x, int y) { return PhotoPixel(x, y, seed, translucent); }));
    return Path(name);
  }

  // cook of the plain picture (or of six faces with --cube) into out.dds with the options.
  void CookTo(bool cube, bool translucent, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"cook"};
    if (cube) {
      args.push_back("--cube");
      for (int f = 0; f < 6; ++f)
        args.push_back(PhotoInput("face" + std::to_string(f) + ".dds", kCubeSide, 10 + f, translucent));
    } else {
      args.push_back(PhotoInput("in.dds", 0, 1, translucent));
    }
    args.insert(args.end(), {"-o", Path("out.dds"), "-q"});
    args.insert(args.end(), options.begin(), options.end());
    const ToolRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
  }
};

// ---- round trip through the tool's reader ----

struct RoundTripCase {
  const char* name;
  bool cube;
  std::vector<std::string> options;  // after -f BC7 (in the case's spelling)
  bcn::Options encoder;              // what level 0 must be encoded with
  std::vector<std::uint32_t> sides;  // the levels' widths, then the heights, of every face
  double psnrFloor;                  // dB on level 0 of every face
};

class CookBc7RoundTrip : public CookBc7, public testing::WithParamInterface<RoundTripCase> {};

// Every level and face is there at its size, every texel of the opaque picture decodes with alpha
// 255, level 0 holds the blocks the BC7 encoder writes with the asked options (so --quality and
// --weights reach it), and it keeps the picture within the PSNR floor.
TEST_P(CookBc7RoundTrip, GivesEveryLevelOpaqueAndClose) {
  const RoundTripCase& c = GetParam();
  CookTo(c.cube, false, c.options);
  const std::vector<std::vector<Level>> faces = ReadBc7(Path("out.dds"));
  ASSERT_EQ(faces.size(), c.cube ? 6u : 1u);
  for (std::size_t f = 0; f < faces.size(); ++f) {
    SCOPED_TRACE("face " + std::to_string(f));
    std::vector<std::uint32_t> sides;
    for (const Level& level : faces[f]) sides.push_back(level.width);
    for (const Level& level : faces[f]) sides.push_back(level.height);
    EXPECT_EQ(sides, c.sides);
    for (const Level& level : faces[f])
      for (std::size_t i = 3; i < level.rgba.size(); i += 4) ASSERT_EQ(level.rgba[i], 255) << "texel " << i / 4;
    const Level& top = faces[f][0];
    const Bytes source = PhotoRgba(int(top.width), int(top.height), c.cube ? 10 + int(f) : 1, false);
    Bytes blocks(bcn::EncodedBytes(bcn::Format::kBC7, top.width, top.height));
    ASSERT_EQ(bcn::EncodeImage({source.data(), top.width, top.height, std::size_t{top.width} * 4}, bcn::Format::kBC7,
                               c.encoder, blocks.data(), blocks.size()),
              "");
    EXPECT_EQ(top.stored, blocks) << "level 0 is not the encoder's output at the asked options";
    EXPECT_GE(RgbPsnr(top.rgba, source), c.psnrFloor);
  }
}

bcn::Options Encoder(bcn::Quality quality, bcn::Weights weights = bcn::Weights::kUniform) {
  bcn::Options options;
  options.quality = quality;
  options.weights = weights;
  return options;
}

const std::vector<std::uint32_t> kPhotoSides = {40, 20, 10, 5, 2, 1, 28, 14, 7, 3, 1, 1};
const std::vector<std::uint32_t> kCubeSides = {16, 8, 4, 2, 1, 16, 8, 4, 2, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, CookBc7RoundTrip,
    testing::Values(
        RoundTripCase{"Normal", false, {"-f", "BC7"}, Encoder(bcn::Quality::kNormal), kPhotoSides, 41.0},
        RoundTripCase{"FastInLowerCase",
                      false,
                      {"-f", "bc7", "--quality", "fast"},
                      Encoder(bcn::Quality::kFast),
                      kPhotoSides,
                      40.0},
        RoundTripCase{"HighPerceptual",
                      false,
                      {"-f", "Bc7", "--quality", "high", "--weights", "perceptual"},
                      Encoder(bcn::Quality::kHigh, bcn::Weights::kPerceptual),
                      kPhotoSides,
                      40.5},
        RoundTripCase{
            "CubeMapDx10", true, {"-f", "BC7", "--dds", "dx10"}, Encoder(bcn::Quality::kNormal), kCubeSides, 41.0},
        RoundTripCase{"NoMips", false, {"-f", "BC7", "--no-mips"}, Encoder(bcn::Quality::kNormal), {40, 28}, 41.0}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// ---- the DX10 header ----

struct HeaderCase {
  const char* name;
  bool cube;
  std::vector<std::string> options;  // after -f BC7
  std::uint32_t dxgi;                // 98 BC7_UNORM, 99 BC7_UNORM_SRGB
  std::uint32_t miscFlag;            // 4: a cube map
  std::uint32_t levels;
};

class CookBc7Header : public CookBc7, public testing::WithParamInterface<HeaderCase> {};

// The legacy header cannot name BC7, so every BC7 file has the DX10 header; as for BC1 to BC3,
// only --dds dx10 records sRGB colour.
TEST_P(CookBc7Header, IsDx10WithTheDxgiNumber) {
  const HeaderCase& c = GetParam();
  std::vector<std::string> options = {"-f", "BC7"};
  options.insert(options.end(), c.options.begin(), c.options.end());
  CookTo(c.cube, false, options);
  const Bytes file = ReadFileBytes(Path("out.dds"));
  ASSERT_GE(file.size(), 148u);
  const std::uint8_t* h = file.data();
  EXPECT_EQ(imageio::ReadLE32(h + 28), c.levels) << "mip count";
  EXPECT_EQ(imageio::ReadLE32(h + 80), 0x4u) << "pixel format flags: FourCC";
  EXPECT_EQ(imageio::ReadLE32(h + 84), 0x30315844u) << "FourCC DX10";
  EXPECT_EQ(imageio::ReadLE32(h + 128), c.dxgi) << "DXGI format";
  EXPECT_EQ(imageio::ReadLE32(h + 132), 3u) << "resource dimension: 2D";
  EXPECT_EQ(imageio::ReadLE32(h + 136), c.miscFlag);
  EXPECT_EQ(imageio::ReadLE32(h + 140), 1u) << "array size";
  EXPECT_EQ(imageio::ReadLE32(h + 144), 0u) << "alpha mode";
}

INSTANTIATE_TEST_SUITE_P(Cases, CookBc7Header,
                         testing::Values(HeaderCase{"SrgbWithoutDx10Asked", false, {}, 98, 0, 6},
                                         HeaderCase{"LegacyAsked", false, {"--dds", "legacy"}, 98, 0, 6},
                                         HeaderCase{"SrgbDx10", false, {"--dds", "dx10"}, 99, 0, 6},
                                         HeaderCase{"LinearDx10", false, {"--dds", "dx10", "--linear"}, 98, 0, 6},
                                         HeaderCase{"LinearNoMips", false, {"--linear", "--no-mips"}, 98, 0, 1},
                                         HeaderCase{"CubeMapSrgbDx10", true, {"--dds", "dx10"}, 99, 4, 5},
                                         HeaderCase{"CubeMap", true, {}, 98, 4, 5}),
                         [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// ---- the tool's other commands and Pillow ----

// info names the format, decode shows what the reader decodes, compare measures it against the
// source, and cook takes the file back as an input, its pixels unchanged.
TEST_F(CookBc7, InfoDecodeCompareAndCookReadIt) {
  CookTo(false, true, {"-f", "BC7", "--dds", "dx10"});
  const std::string dds = Path("out.dds");
  const ToolRun info = Run({"info", dds});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out,
            "{\"file\":\"" + dds +
                "\",\"width\":40,\"height\":28,\"depth\":1,\"mipLevels\":6,\"format\":\"BC7\",\"faces\":1}\n");

  const Bytes ours = ReadBc7(dds)[0][0].rgba;
  ASSERT_EQ(Run({"decode", dds, Path("top.dds")}).status, 0);
  ASSERT_EQ(Run({"cook", dds, "-o", Path("again.dds"), "-f", "A8B8G8R8", "--no-mips", "-q"}).status, 0);
  for (const char* name : {"top.dds", "again.dds"}) {
    const Bytes file = ReadFileBytes(Path(name));
    imageio::AnyImage image;
    ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK) << name;
    Bytes rgba(ours.size());
    ASSERT_EQ(pixel::DecodeToRgba8(image.Box(0, 0), rgba.data(), kWidth * 4), "");
    EXPECT_EQ(rgba, ours) << name;
  }

  const ToolRun compare = Run({"compare", PhotoInput("source.dds", 0, 1, true), dds});
  ASSERT_EQ(compare.status, 0) << compare.err;
  const std::size_t at = compare.out.find("\"rgb\":");
  ASSERT_NE(at, std::string::npos) << compare.out;
  EXPECT_GE(std::stod(compare.out.substr(at + 6)), 38.0) << compare.out;
}

class CookBc7InPillow : public CookBc7, public testing::WithParamInterface<const char*> {};

// Pillow decodes our BC7_UNORM and BC7_UNORM_SRGB files to exactly the pixels our decoder gives.
TEST_P(CookBc7InPillow, GivesOurPixels) {
  if (!foreign::HavePillow()) GTEST_SKIP() << "no Pillow (python3-pil)";
  CookTo(false, true, {"-f", "BC7", "--dds", GetParam()});
  const std::optional<Bytes> pillow = foreign::DecodeWithPillow(Path("out.dds"));
  ASSERT_TRUE(pillow.has_value()) << "Pillow refused the file";
  EXPECT_EQ(*pillow, ReadBc7(Path("out.dds"))[0][0].rgba);
}

INSTANTIATE_TEST_SUITE_P(Headers, CookBc7InPillow, testing::Values("legacy", "dx10"));

}  // namespace
