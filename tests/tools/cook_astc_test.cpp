// plenvora-tex cook -f ASTC... as a user runs it: level 0 is the library's encoding of the picture
// with the options cook's flags ask for (profile from the colour space, preset from --quality,
// alpha weighting, the normal-map mode), it decodes through the library near the picture, the
// KTX2 says sRGB or linear, the bytes do not depend on PLENVORA_THREADS, the .astc file holds
// level 0 (with a warning when there were more), and what .astc cannot hold is refused.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "astc/astc.h"
#include "imageio/any_image.h"
#include "imageio/dds_writer.h"
#include "pixel/format_table.h"
#include "tests/support/image_files.h"
#include "tests/support/tool_run.h"

namespace {

constexpr int kWidth = 37, kHeight = 29;  // partial blocks on the right and bottom at every size

// 0xAARRGGBB of a picture whose four channels differ everywhere (a wave, two ramps, alpha falling
// from left to right when translucent), or of a normal map: a bump whose unit vectors are stored
// as x, y, z in red, green and blue.
std::uint32_t PicturePixel(int x, int y, bool translucent) {
  const auto r = static_cast<std::uint32_t>(128 + 100 * std::sin(0.21 * x + 0.05 * y));
  const std::uint32_t g = 40 + (5 * y) % 200, b = 230 - (3 * x + 2 * y) % 200;
  const std::uint32_t a = translucent ? 255 - (5 * x) % 256 : 255;
  return a << 24 | r << 16 | g << 8 | b;
}

std::uint32_t NormalPixel(int x, int y) {
  const double nx = 0.6 * std::sin(0.3 * x), ny = 0.6 * std::cos(0.23 * y), nz = std::sqrt(1 - nx * nx - ny * ny);
  const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround((v * 0.5 + 0.5) * 255)); };
  return 0xFF000000u | byte(nx) << 16 | byte(ny) << 8 | byte(nz);
}

// Bytes R, G, B, A of a 0xAARRGGBB picture.
Bytes RgbaOf(const std::function<std::uint32_t(int, int)>& pixel) {
  Bytes rgba;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (const int shift : {16, 8, 0, 24}) Put8(rgba, pixel(x, y) >> shift);
  return rgba;
}

// PSNR of channel `a` of one picture against channel `b` of the other.
double ChannelPsnr(const Bytes& one, int a, const Bytes& other, int b) {
  double squares = 0;
  for (std::size_t i = 0; i < one.size(); i += 4) squares += std::pow(double(one[i + a]) - double(other[i + b]), 2);
  return squares == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(one.size() / 4) / squares);
}

// The library's encoding of a kWidth x kHeight picture, made in a child process: in astcenc 4.2
// the fast preset gives other bytes once a medium or thorough encoding has run in the same process
// (cook runs one preset a process, as the astcenc command does). One thread, so the child needs
// none of the parent's.
Bytes EncodeInFreshProcess(const Bytes& rgba, astc::BlockSize block, const astc::EncodeOptions& options,
                           const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    Bytes out(astc::EncodedBytes(block, kWidth, kHeight));
    const bool encoded =
        astc::EncodeImage({rgba.data(), kWidth, kHeight, kWidth * 4}, block, options, out.data(), out.size()).empty();
    if (encoded) WriteFileBytes(path, out);
    _exit(encoded ? 0 : 1);
  }
  int status = -1;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's encoding failed";
  return ReadFileBytes(path);
}

struct Level0 {
  imageio::AnyImage image;
  Bytes file;
  Bytes blocks;  // level 0 as stored
};

class CookAstc : public TexTool {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::string Input(const std::function<std::uint32_t(int, int)>& pixel) {
    WriteFileBytes(Path("in.dds"), MakeDdsArgb(kWidth, kHeight, 1, [&](int, int x, int y) { return pixel(x, y); }));
    return Path("in.dds");
  }

  // Reads an output through the tool's front door; level 0's blocks copied out.
  void Read(const std::string& path, Level0* out) {
    out->file = ReadFileBytes(path);
    ASSERT_EQ(imageio::ReadAnyImage(out->file, &out->image), S_OK) << base::LastFailure().reason;
    const pixel::FormatDesc& row = *pixel::FindAnyFormat(static_cast<std::uint32_t>(out->image.info.format));
    const std::uint8_t* pixels = out->image.records.pixels;
    out->blocks.assign(pixels, pixels + *pixel::StorageSliceBytes(row, out->image.info.width, out->image.info.height));
  }
};

// ---- level 0 is the library's encoding, and comes back near the picture ----

struct RoundTripCase {
  const char* name;
  const char* format;  // as typed after -f
  astc::BlockSize block;
  std::vector<std::string> options;
  bool translucent;
  astc::EncodeOptions expected;  // what the library must have been asked (threads aside)
  double floorDb;                // each channel's PSNR through the library's decoder, ~1.5 dB below what it gives
};

class CookAstcRoundTrip : public CookAstc, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(CookAstcRoundTrip, IsTheLibrarysEncodingAndDecodesNearThePicture) {
  const RoundTripCase& c = GetParam();
  const auto pixel = [&](int x, int y) { return PicturePixel(x, y, c.translucent); };
  std::vector<std::string> args = {"cook", Input(pixel), "-o", Path("out.ktx2"), "-f", c.format, "-q"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ToolRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  Level0 out;
  ASSERT_NO_FATAL_FAILURE(Read(Path("out.ktx2"), &out));
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(static_cast<std::uint32_t>(out.image.info.format));
  EXPECT_EQ(row.block.width, c.block.width);
  EXPECT_EQ(row.block.height, c.block.height);
  ASSERT_TRUE(out.image.ktx2.has_value());
  EXPECT_EQ(out.image.ktx2->srgb, c.expected.srgb);
  EXPECT_EQ(out.image.ktx2->vkFormat, c.expected.srgb ? row.vk.srgb : row.vk.plain);
  EXPECT_GT(out.image.info.mipLevels, 1u) << "every level encoded";

  const Bytes picture = RgbaOf(pixel);
  EXPECT_EQ(out.blocks, EncodeInFreshProcess(picture, c.block, c.expected, Path("expected.bin")))
      << "level 0 is not the library's encoding with the expected options";

  Bytes decoded(picture.size());
  ASSERT_EQ(astc::DecodeImage(out.blocks.data(), out.blocks.size(), c.block, c.expected.srgb, kWidth, kHeight,
                              decoded.data(), kWidth * 4),
            "");
  for (int channel = 0; channel < 4; ++channel) {
    const bool opaque = channel == 3 && !c.translucent;
    EXPECT_GE(ChannelPsnr(picture, channel, decoded, channel), opaque ? 99.0 : c.floorDb) << "channel " << channel;
  }
}

astc::EncodeOptions Options(astc::Effort effort, bool srgb, bool alphaWeight) {
  astc::EncodeOptions options;
  options.effort = effort;
  options.srgb = srgb;
  options.alphaWeight = alphaWeight;
  return options;
}

using enum astc::Effort;
INSTANTIATE_TEST_SUITE_P(
    Cases, CookAstcRoundTrip,
    testing::Values(RoundTripCase{"Astc4x4Srgb", "astc4x4", {4, 4}, {}, false, Options(kMedium, true, false), 42.0},
                    RoundTripCase{"Astc4x4LinearAlphaFast",
                                  "ASTC4x4",
                                  {4, 4},
                                  {"--linear", "--quality", "fast"},
                                  true,
                                  Options(kFast, false, true),
                                  33.0},
                    RoundTripCase{"Astc6x6SrgbAlpha", "Astc6x6", {6, 6}, {}, true, Options(kMedium, true, true), 37.0},
                    RoundTripCase{"Astc8x8LinearHigh",
                                  "astc8x8",
                                  {8, 8},
                                  {"--linear", "--quality", "high"},
                                  false,
                                  Options(kThorough, false, false),
                                  35.0},
                    RoundTripCase{"Astc12x12SrgbAlphaHigh",
                                  "ASTC12X12",
                                  {12, 12},
                                  {"--quality", "high"},
                                  true,
                                  Options(kThorough, true, true),
                                  28.0}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// ---- normal maps: x and y kept, stored as the format's normal maps hold them ----

class CookAstcNormalMap : public CookAstc, public testing::WithParamInterface<astc::BlockSize> {};

// x comes back in red, green and blue alike and y in alpha (the library's normal-map mode), both
// near the source vectors; without the mode y would be lost (alpha is 255 in the source).
TEST_P(CookAstcNormalMap, KeepsXAndY) {
  const astc::BlockSize block = GetParam();
  const std::string format = "astc" + std::to_string(block.width) + "x" + std::to_string(block.height);
  const ToolRun run = Run({"cook", Input(NormalPixel), "-o", Path("out.ktx2"), "-f", format, "--normal-map", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  Level0 out;
  ASSERT_NO_FATAL_FAILURE(Read(Path("out.ktx2"), &out));
  EXPECT_FALSE(out.image.ktx2->srgb) << "a normal map is data";
  const Bytes source = RgbaOf(NormalPixel);
  Bytes decoded(source.size());
  ASSERT_EQ(astc::DecodeImage(out.blocks.data(), out.blocks.size(), block, false, kWidth, kHeight, decoded.data(),
                              kWidth * 4),
            "");
  for (std::size_t i = 0; i < decoded.size(); i += 4) {
    ASSERT_EQ(decoded[i + 1], decoded[i]) << "texel " << i / 4;
    ASSERT_EQ(decoded[i + 2], decoded[i]) << "texel " << i / 4;
  }
  const double floorDb = block.width == 4 ? 50.0 : 40.0;  // ~1.5 dB below what the library gives
  EXPECT_GE(ChannelPsnr(source, 0, decoded, 0), floorDb) << "x";
  EXPECT_GE(ChannelPsnr(source, 1, decoded, 3), floorDb) << "y";
}

INSTANTIATE_TEST_SUITE_P(Sizes, CookAstcNormalMap, testing::Values(astc::BlockSize{4, 4}, astc::BlockSize{8, 8}),
                         [](const testing::TestParamInfo<astc::BlockSize>& info) {
                           return "Block" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// ---- threads ----

// The worker limit changes how many of the library's threads run, never the bytes.
TEST_F(CookAstc, GivesTheSameBytesOnOneAndFourThreads) {
  WriteFileBytes(Path("in.dds"), MakeDdsArgb(300, 200, 1, [](int, int x, int y) { return PicturePixel(x, y, true); }));
  for (const char* threads : {"1", "4"}) {
    const ToolRun run = Run({"cook", Path("in.dds"), "-o", Path(std::string("out") + threads + ".ktx2"), "-f",
                             "astc5x4", "--quality", "fast", "-q"},
                            {"env PLENVORA_THREADS=" + std::string(threads), ""});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(ReadFileBytes(Path("out1.ktx2")), ReadFileBytes(Path("out4.ktx2")));
}

// ---- the .astc file ----

// Level 0 after the 16-byte header, the same blocks as the KTX2's level 0; a warning names the
// levels left out, and info, decode and compare read the file.
TEST_F(CookAstc, AstcFileHoldsLevelZeroAndSaysSo) {
  const std::string input = Input([](int x, int y) { return PicturePixel(x, y, false); });
  const ToolRun astc = Run({"cook", input, "-o", Path("out.astc"), "-f", "astc6x5"});
  ASSERT_EQ(astc.status, 0) << astc.err;
  EXPECT_EQ(astc.err, input +
                          ": warning: an .astc file holds level 0 only: 5 further level(s) left out (write .ktx2 "
                          "for the chain, or give --no-mips)\n");
  ASSERT_EQ(Run({"cook", input, "-o", Path("out.ktx2"), "-f", "astc6x5", "-q"}).status, 0);
  Level0 file, ktx2;
  ASSERT_NO_FATAL_FAILURE(Read(Path("out.astc"), &file));
  ASSERT_NO_FATAL_FAILURE(Read(Path("out.ktx2"), &ktx2));
  EXPECT_EQ(file.blocks, ktx2.blocks);
  const Bytes header(file.file.begin(), file.file.begin() + 16);
  EXPECT_EQ(header, (Bytes{0x13, 0xAB, 0xA1, 0x5C, 6, 5, 1, kWidth, 0, 0, kHeight, 0, 0, 1, 0, 0}));
  EXPECT_EQ(file.file.size(), 16 + file.blocks.size());
  EXPECT_EQ(file.image.info.mipLevels, 1u);

  const ToolRun info = Run({"info", Path("out.astc")});
  EXPECT_EQ(info.out,
            "{\"file\":\"" + Path("out.astc") +
                "\",\"width\":37,\"height\":29,\"depth\":1,\"mipLevels\":1,\"format\":\"ASTC6x5\",\"faces\":1}\n");
  ASSERT_EQ(Run({"decode", Path("out.astc"), Path("astc.png")}).status, 0);
  ASSERT_EQ(Run({"decode", Path("out.ktx2"), Path("ktx2.png")}).status, 0);
  EXPECT_EQ(ReadFileBytes(Path("astc.png")), ReadFileBytes(Path("ktx2.png")));
  const ToolRun compare = Run({"compare", Path("out.astc"), Path("out.ktx2")});
  EXPECT_NE(compare.out.find("\"rgb\":999.0000"), std::string::npos) << compare.out;
  // cook reads it back as input too.
  ASSERT_EQ(Run({"cook", Path("out.astc"), "-o", Path("again.dds"), "-f", "A8R8G8B8", "-q"}).status, 0);
}

// A volume has slices an .astc file cannot hold: refused, nothing written.
TEST_F(CookAstc, AstcFileRefusesAVolume) {
  Bytes slices;
  for (int i = 0; i < 4 * 4 * 4; ++i) Put32(slices, 0xFF204080u + i);
  const imageio::DdsLevel level{slices.data(), 16, 64};
  imageio::DdsTexture volume{D3DFMT_A8R8G8B8, 4, 4, std::span(&level, 1)};
  volume.depth = 4;
  Bytes dds;
  ASSERT_EQ(imageio::EncodeDds(volume, &dds), "");
  WriteFileBytes(Path("volume.dds"), dds);
  const ToolRun run = Run({"cook", Path("volume.dds"), "-o", Path("out.astc"), "-f", "astc4x4", "--no-mips"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("an .astc file holds one 2D image, not the faces or slices of a volume; write a .ktx2"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(Path("out.astc")));
}

}  // namespace
