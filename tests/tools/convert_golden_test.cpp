// plenvora-tex convert: the bytes it writes for a table of formats, filters, sizes and profiles,
// held as hashes, so any change to the loader's output shows up as a named case.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/image_bytes.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// 64-bit FNV-1a over the whole file.
std::uint64_t Fnv1a(const Bytes& bytes) {
  // The hash starts from the 64-bit FNV offset basis, and every value recorded in kCases depends
  // on this seed.
  std::uint64_t hash = 0xCBF29CE484222325ull;
  // Each byte is XORed in before the multiply by the FNV prime, which is the FNV-1a order. The
  // product wraps modulo 2^64 as unsigned arithmetic does.
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3ull;
  return hash;
}

// Deterministic noise over a gradient, so every channel uses its whole range and rounding,
// dithering and filtering all leave their mark.
std::uint8_t Sample(std::uint32_t x, std::uint32_t y, std::uint32_t channel, std::uint32_t& state) {
  // A 32-bit linear congruential step. `state` is shared by reference, so each call continues one
  // sequence. The order in which callers visit pixels and channels therefore fixes every sample,
  // and changing that order changes every golden hash.
  state = state * 1664525u + 1013904223u;
  // Adding 85 per channel staggers the three channel ramps. For example, x 1, y 2, channel 1 gives
  // 7 + 22 + 85 = 114.
  const std::uint32_t ramp = (x * 7 + y * 11 + channel * 85) & 0xFF;
  // The top 6 bits of `state` add noise from 0 to 63, and the mask wraps the sum back into a byte.
  // For example, ramp 250 plus noise 10 gives 260 & 0xFF = 4.
  return static_cast<std::uint8_t>((ramp + (state >> 26)) & 0xFF);
}

// 37 x 23 binary PPM: odd sizes, not powers of two, with some black pixels.
Bytes NoisyPpm() {
  // These sizes must agree with the header text on the next line, or the pixel count written won't
  // match what the header declares.
  const std::uint32_t width = 37, height = 23;
  Bytes file = Text("P6\n37 23\n255\n");
  // A fixed seed makes the image, and so the hashes, the same on every run.
  std::uint32_t state = 12345;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      for (std::uint32_t c = 0; c < 3; ++c) {
        const std::uint8_t value = Sample(x, y, c, state);
        // Sample is still called for blacked-out pixels so the noise sequence advances the same
        // way for every pixel. Pixels at columns that are multiples of 5 on rows that are
        // multiples of 3 become 0, e.g. (0,0), (5,0) and (0,3).
        Put8(file, (x % 5 == 0 && y % 3 == 0) ? 0 : value);  // black pixels for the colour key
      }
  return file;
}

// 32 x 16 top-down 32-bit TGA whose alpha runs from clear to opaque with holes of 0 and 255.
Bytes NoisyTga() {
  const std::uint32_t width = 32, height = 16;
  // The first 12 TGA header bytes. Image type 2 at offset 2 marks uncompressed true colour, and
  // the remaining zero bytes leave the ID length, colour map and origin at 0.
  Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(file, width);
  Put16(file, height);
  // 32 bits per pixel. Descriptor 0x28 sets 8 alpha bits plus bit 5, which means rows start at the
  // top.
  Append(file, {32, 0x28});
  std::uint32_t state = 777;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // The TGA stores each pixel as blue, green, red, alpha, so the channel 0 sample lands in the
      // blue byte.
      for (std::uint32_t c = 0; c < 3; ++c) Put8(file, Sample(x, y, c, state));
      // The column test comes first, so (0,0) and (9,7) get alpha 0. Other pixels on rows that are
      // multiples of 7 get 255. All remaining pixels follow the ramp, e.g. (1,1) gives 6 + 3 = 9.
      const std::uint32_t alpha = (x % 9 == 0) ? 0 : (y % 7 == 0) ? 255 : (x * 6 + y * 3) & 0xFF;
      Put8(file, alpha);
    }
  return file;
}

struct GoldenCase {
  const char* label;
  const char* input;  // "ppm" or "tga"
  std::vector<std::string> options;
  // FNV-1a of the entire written DDS. Cases that record the same hash, such as tga_no_16bit and
  // tga_default, assert byte-identical files.
  std::uint64_t hash;
};

class ConvertGolden : public TexTool, public testing::WithParamInterface<GoldenCase> {};

TEST_P(ConvertGolden, WritesTheRecordedBytes) {
  const GoldenCase& c = GetParam();
  const fs::path input = dir_ / (std::string("in.") + c.input);
  // Any input other than "ppm" builds the TGA.
  const Bytes bytes = std::string(c.input) == "ppm" ? NoisyPpm() : NoisyTga();
  std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const fs::path output = dir_ / "out.dds";
  // The case's options go after -q, so the tool sees them last.
  std::vector<std::string> args = {"convert", input.string(), "-o", output.string(), "-q"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ToolRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes written = ReadFileBytes(output.string());
  // On a mismatch the message prints the actual hash in hex next to the label, ready to record in
  // kCases if the output change is intended.
  EXPECT_EQ(Fnv1a(written), c.hash) << c.label << ": 0x" << std::hex << Fnv1a(written);
}

// clang-format off
const GoldenCase kCases[] = {
    {"ppm_default", "ppm", {}, 0x47bec7e7544d5deull},
    {"tga_default", "tga", {}, 0x20c63f2bd543c740ull},
    {"ppm_a8r8g8b8", "ppm", {"-f", "A8R8G8B8"}, 0xef3d7b5b89f0cfdeull},
    {"ppm_r8g8b8", "ppm", {"-f", "R8G8B8"}, 0x2f9728756236c16aull},
    {"ppm_r5g6b5", "ppm", {"-f", "R5G6B5"}, 0xdf65ff16ae728044ull},
    {"ppm_r5g6b5_no_dither", "ppm", {"-f", "R5G6B5", "--filter", "none", "--mip-filter", "box"}, 0x7e6798d8aa84c81aull},
    {"ppm_x1r5g5b5", "ppm", {"-f", "X1R5G5B5"}, 0xce86e6ad74297507ull},
    {"tga_a1r5g5b5", "tga", {"-f", "A1R5G5B5"}, 0x91dae6c021ed38c9ull},
    {"tga_a4r4g4b4", "tga", {"-f", "A4R4G4B4"}, 0xa64f23924041142bull},
    {"ppm_r3g3b2", "ppm", {"-f", "R3G3B2"}, 0x582d8a0e755969ull},
    {"tga_a8", "tga", {"-f", "A8"}, 0xfb209c8082eef604ull},
    {"tga_a8r3g3b2", "tga", {"-f", "A8R3G3B2"}, 0xdc9f0bfdc4b09b46ull},
    {"ppm_x4r4g4b4", "ppm", {"-f", "X4R4G4B4"}, 0x1f9c07c34f191940ull},
    {"ppm_l8", "ppm", {"-f", "L8"}, 0x2b76cb13089a7c74ull},
    {"tga_a8l8", "tga", {"-f", "A8L8"}, 0x99caec16a8c3681dull},
    {"tga_a4l4", "tga", {"-f", "A4L4"}, 0x43098766feedff05ull},
    {"ppm_p8", "ppm", {"-f", "P8"}, 0x9c8b080fad1c3899ull},
    {"tga_a8p8", "tga", {"-f", "A8P8"}, 0x44ce1530ad14077full},
    {"ppm_uyvy", "ppm", {"-f", "UYVY", "--levels", "1"}, 0xa538e715605f8ae1ull},
    {"ppm_yuy2", "ppm", {"-f", "YUY2", "--levels", "1"}, 0xeffec1e83955474full},
    {"ppm_dxt1", "ppm", {"-f", "DXT1"}, 0x6531d3d9a1419072ull},
    {"tga_dxt1", "tga", {"-f", "DXT1"}, 0x4dcc3dd7be6d7be1ull},
    {"tga_dxt2", "tga", {"-f", "DXT2"}, 0xe5b6f733c028cccaull},
    {"tga_dxt3", "tga", {"-f", "DXT3"}, 0x6602370d6f2de8d7ull},
    {"tga_dxt4", "tga", {"-f", "DXT4"}, 0x5f61119e2ee0b660ull},
    {"tga_dxt5", "tga", {"-f", "DXT5"}, 0x74a14321e918f4b8ull},
    {"ppm_point_80x50", "ppm", {"-f", "A8R8G8B8", "--width", "80", "--height", "50", "--filter", "point"}, 0xf9c65676e80af652ull},
    {"ppm_linear_80x50", "ppm", {"-f", "A8R8G8B8", "--width", "80", "--height", "50", "--filter", "linear"}, 0xe419b9992bdd4e54ull},
    {"ppm_tent_80x50", "ppm", {"-f", "A8R8G8B8", "--width", "80", "--height", "50", "--filter", "tent"}, 0x28a627c883e5dfdeull},
    {"tga_box_16x8", "tga", {"-f", "A8R8G8B8", "--width", "16", "--height", "8", "--filter", "box"}, 0xc5d07d92786496adull},
    {"ppm_tent_16x8_clamp", "ppm", {"-f", "X8R8G8B8", "--width", "16", "--height", "8", "--filter", "tent+clamp-u+clamp-v"}, 0x6ddb04b8c5b42edull},
    {"ppm_linear_16x8_clamp", "ppm", {"-f", "X8R8G8B8", "--width", "16", "--height", "8", "--filter", "linear+clamp-u"}, 0x17d75dd1f86ac47bull},
    {"tga_point_mips", "tga", {"-f", "A8R8G8B8", "--mip-filter", "point"}, 0xfd27b0bcdaed8330ull},
    {"tga_linear_mips", "tga", {"-f", "A8R8G8B8", "--mip-filter", "linear"}, 0xe3e8d5cb90e3ff55ull},
    {"tga_tent_mips", "tga", {"-f", "A8R8G8B8", "--mip-filter", "tent"}, 0x933cc4e83243a919ull},
    {"tga_dxt5_tent_64", "tga", {"-f", "DXT5", "--width", "64", "--height", "64", "--filter", "tent"}, 0xa01dc4d95cd08fafull},
    {"ppm_color_key", "ppm", {"--color-key", "0xFF000000"}, 0xd5cab67d7f4ec2eeull},
    {"ppm_dx8_default", "ppm", {"--device", "dx8-default"}, 0x2d6fb719817d422eull},
    {"tga_square_only", "tga", {"--device", "square-only"}, 0xad352a8a6f41a8bfull},
    {"tga_no_16bit", "tga", {"--device", "no-16bit-textures", "-f", "A4R4G4B4"}, 0x20c63f2bd543c740ull},
    {"ppm_managed", "ppm", {"--pool", "managed", "-f", "R5G6B5"}, 0xdf65ff16ae728044ull},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ConvertGolden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.label); });

}  // namespace
