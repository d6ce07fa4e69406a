// plenvora-tex cook: the bytes it writes for a table of output formats, options and inputs, held as
// SHA-256 digests, so any change to what cook writes shows up as a named case. The inputs are made
// here: an opaque photo-like image, one with gradient alpha and one with binary alpha, six faces for
// --cube, a DDS cube map, a DDS volume, and DDS files in every colour format a reader can hand to
// cook (so decoding each of them is held too).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "imageio/dds_writer.h"
#include "imageio/png_writer.h"
#include "pixel/format_table.h"
#include "tests/support/image_bytes.h"
#include "tests/support/tool_run.h"
#include "tools/sha256.h"

namespace {

namespace fs = std::filesystem;

// The sizes are odd and not powers of two, so with 4 x 4 blocks level 0 ends in partial blocks. 37
// is nine full block columns plus one texel, and 23 is five full block rows plus three. The width
// also sets the gradient alpha's slope and the centre of the binary disc.
constexpr std::uint32_t kWidth = 37, kHeight = 23;  // odd, not powers of two, partial blocks
// This one side serves both the DDS cube map built by DdsCube and the six PNG faces written for
// the "faces" input, so both cube inputs are 16 x 16 per face.
constexpr std::uint32_t kCubeSide = 16;

// Smooth gradients in every channel with a little deterministic noise, like a photograph's
// pixels: channel c of pixel (x, y) of picture `seed`.
std::uint8_t PhotoSample(std::uint32_t x, std::uint32_t y, std::uint32_t c, std::uint32_t seed) {
  // Each coordinate, the channel and the seed are multiplied by their own constant and XORed. The
  // noise is a pure function of (x, y, c, seed), so every run writes the same inputs and the
  // recorded digests stay valid.
  std::uint32_t state = (x * 73856093u) ^ (y * 19349663u) ^ (c * 83492791u) ^ (seed * 2654435761u);
  // A single multiply-and-add step spreads the mixed bits so that the top four bits, which are the
  // only ones used below, vary from pixel to pixel.
  state = state * 1664525u + 1013904223u;
  // The ramp is a linear function of x and y whose slopes depend on the channel, plus an offset
  // per seed, wrapped to 0 to 255 by the mask. For c 0, 1 and 2 the y slope factor is 9, 7 and 5.
  // For example, x = 36, y = 22, c = 0, seed 1 gives 1147 + 841 + 31 = 2019, and 2019 & 0xFF is
  // 227.
  const std::uint32_t ramp = (x * (5 + c) * 255 / 40 + y * (9 - 2 * c) * 255 / 60 + seed * 31) & 0xFF;
  // The top four bits give 0 to 15, so after subtracting 8 the noise lies in -8 to 7.
  const int noise = static_cast<int>(state >> 28) - 8;
  // The noise is added in signed arithmetic because it can push the value below 0 or above 255.
  // The result is clamped rather than wrapped.
  const int value = static_cast<int>(ramp) + noise;
  // The clamp keeps the sample in a byte: ramp 3 with noise -8 gives -5, stored as 0, and ramp 250
  // with noise 7 gives 257, stored as 255.
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// These are the three alpha shapes: no transparency, a smooth ramp, and only fully clear or fully
// opaque texels. They exercise how each output format treats alpha.
enum class Alpha { kOpaque, kGradient, kBinary };

// The width is needed both to scale the gradient to the full range across a row and to centre the
// disc horizontally.
std::uint8_t AlphaSample(Alpha alpha, std::uint32_t x, std::uint32_t y, std::uint32_t width) {
  switch (alpha) {
    case Alpha::kOpaque: return 255;
    // Across a row, alpha climbs from 0 at x = 0 to 255 at the last column, plus 3 per row,
    // wrapped by the mask. With width 37, (36, 0) gives 255 and (36, 1) gives 258 & 0xFF = 2, so
    // the ramp also holds hard steps. Every caller that asks for this shape passes width 16 or 37.
    case Alpha::kGradient: return static_cast<std::uint8_t>((x * 255 / (width - 1) + y * 3) & 0xFF);
    case Alpha::kBinary: {
      // The centre lies at x = width / 2 and y = 10. Doubling x and tripling y make the disc
      // narrower in y than in x when measured in texels.
      const int dx = static_cast<int>(2 * x) - static_cast<int>(width), dy = static_cast<int>(3 * y) - 30;
      // For width 37 the opaque texels are x 6 to 31 and y 2 to 18. For example, (18, 10) gives 1
      // + 0 < 700, so it is opaque, while (0, 10) gives 1369, so it is clear. On 16-wide faces the
      // disc reaches the bottom edge and is cut off there.
      return dx * dx + dy * dy < 700 ? 255 : 0;  // an opaque disc on a clear ground
    }
  }
  // This is reached only if alpha holds a value outside the three enumerators. It treats such a
  // value as opaque and gives the function a return on every path.
  return 255;
}

// Pixels as bytes B, G, R, A (A8R8G8B8 memory).
Bytes Bgra(std::uint32_t width, std::uint32_t height, Alpha alpha, std::uint32_t seed) {
  // The buffer is tightly packed, with a row pitch of width * 4. For 37 x 23 that is 3404 bytes,
  // which every caller here relies on when it passes width * 4 as the pitch.
  Bytes bgra;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // Channel 2 is written first, so in the B, G, R byte order channel 0 is red and channel 2 is
      // blue. Red therefore has the steepest y slope and blue the steepest x slope.
      for (std::uint32_t c : {2u, 1u, 0u}) Put8(bgra, PhotoSample(x, y, c, seed));
      // Alpha follows the three colour bytes, completing one A8R8G8B8 texel in little-endian
      // memory order.
      Put8(bgra, AlphaSample(alpha, x, y, width));
    }
  return bgra;
}

// The picture is encoded as a PNG, which is how the three photo-like inputs and the faces reach
// cook.
Bytes Png(std::uint32_t width, std::uint32_t height, Alpha alpha, std::uint32_t seed) {
  const Bytes bgra = Bgra(width, height, alpha, seed);
  Bytes file;
  // The opaque picture is written without an alpha channel, so cook sees an RGB source rather than
  // an RGBA one with every alpha at 255. The other two shapes keep RGBA.
  const auto channels = alpha == Alpha::kOpaque ? imageio::PngChannels::kRgb : imageio::PngChannels::kRgba;
  // If encoding reports an error the test fails, but whatever bytes were produced are still
  // returned. The ASSERT on cook's exit status then stops the case.
  EXPECT_EQ(imageio::EncodePng({width, height, bgra.data(), width * 4}, channels, &file), "");
  return file;
}

// This wraps EncodeDds in the same way: an error message marks the test failed, and the caller
// still gets the bytes.
Bytes Dds(const imageio::DdsTexture& texture) {
  Bytes file;
  EXPECT_EQ(imageio::EncodeDds(texture, &file), "");
  return file;
}

// A six-face A8R8G8B8 cube map, one level a face.
Bytes DdsCube() {
  // The face buffers must outlive the EncodeDds call, because each DdsLevel only points into them.
  std::vector<Bytes> faces;
  std::vector<imageio::DdsLevel> levels;
  // All six faces are built before any pointer is taken. They use seeds 10 to 15 and gradient
  // alpha, so each face differs in colour and carries translucency.
  for (std::uint32_t f = 0; f < 6; ++f) faces.push_back(Bgra(kCubeSide, kCubeSide, Alpha::kGradient, 10 + f));
  // There is one entry per face in face order, each with a row pitch of 16 * 4 = 64 bytes.
  for (const Bytes& face : faces) levels.push_back({face.data(), kCubeSide * 4});
  // The aggregate fills format, width, height and the level list, and the cube flag is set after
  // it. The file is therefore a single-level A8R8G8B8 texture with six faces.
  imageio::DdsTexture texture{D3DFMT_A8R8G8B8, kCubeSide, kCubeSide, levels};
  // Without this flag the six entries would describe a plain texture rather than a cube map, and
  // the "ddscube" cases would test something else.
  texture.cube = true;
  return Dds(texture);
}

// A 12 x 8 x 5 X8R8G8B8 volume, one level.
Bytes DdsVolume() {
  // The size is small and not square, and the depth of 5 is odd, so the volume's slice count does
  // not halve evenly.
  const std::uint32_t width = 12, height = 8, depth = 5;
  Bytes slices;
  // The slices are stored back to back in z order, one opaque picture each with seeds 20 to 24,
  // and each slice is 12 * 8 * 4 = 384 bytes.
  for (std::uint32_t z = 0; z < depth; ++z) Append(slices, Bgra(width, height, Alpha::kOpaque, 20 + z));
  // The level gives a row pitch of 48 bytes and a slice pitch of 384 bytes. That matches the tight
  // packing, so the reader steps from one slice to the next by exactly one slice's bytes.
  const imageio::DdsLevel level{slices.data(), width * 4, std::uint64_t{width} * 4 * height};
  // X8R8G8B8 stores the alpha byte without meaning. The Bgra bytes carry 255 there anyway because
  // the slices are opaque.
  imageio::DdsTexture texture{D3DFMT_X8R8G8B8, width, height, {&level, 1}};
  // Setting the depth after construction is what makes the single level hold five slices instead
  // of one 12 x 8 image.
  texture.depth = depth;
  return Dds(texture);
}

// A one-level DDS of `format` whose stored bytes are the photo's bytes over again (every bit
// pattern is a valid pixel or block of the colour formats), with a palette for P8 and A8P8.
Bytes DdsOfFormat(std::uint32_t format) {
  // The lookup is dereferenced without a check, so the format must be in the table. Both callers
  // in WriteInput pass a code that came from the table.
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(format);
  // The row pitch comes from the format's own storage rule for 37 texels. It may not be 37 times a
  // whole number of bytes per texel, for example for block or packed YUV formats.
  const std::uint32_t pitch = static_cast<std::uint32_t>(pixel::StorageRowBytes(row, kWidth));
  const Bytes photo = Bgra(kWidth, kHeight, Alpha::kGradient, 3);
  // The stored bytes take the size of one full slice of the format at 37 x 23, whatever the bytes
  // per texel or block.
  Bytes stored(*pixel::StorageSliceBytes(row, kWidth, kHeight));
  // Stepping by 7 through the 3404 photo bytes takes them in a scattered order, mixing channels:
  // stored byte 0 is pixel 0's blue, byte 1 is pixel 1's alpha, and byte 2 is pixel 3's red.
  // Because 7 and 3404 share no factor, no short cycle repeats, and the modulo wraps if the format
  // stores more bytes than the photo has.
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = photo[(i * 7) % photo.size()];
  // Every format receives this palette, so formats without a palette must ignore it for their
  // digests to match.
  std::vector<PALETTEENTRY> palette(256);
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = {photo[i * 4 + 2], photo[i * 4 + 1], photo[i * 4], photo[i * 4 + 3]};
  // Only the row pitch is given. The slice pitch is left at its default, which is enough for a
  // single 2D slice.
  const imageio::DdsLevel level{stored.data(), pitch};
  // The fifth member hands over the palette, and the temporary texture lives until EncodeDds
  // returns, which is as long as the level and palette pointers are needed.
  return Dds({format, kWidth, kHeight, {&level, 1}, palette.data()});
}

// Each row is one cook run. Several rows hold the same digest on purpose: for example,
// opaque_default and opaque_X8R8G8B8 agree, so the default output for an opaque picture is byte
// for byte the -f X8R8G8B8 output.
struct GoldenCase {
  // This names the gtest case through the name generator, so labels must be unique and use only
  // characters gtest allows in names.
  const char* label;
  const char* input;  // a name of WriteInput's
  // These arguments go to cook after the inputs. The token "png" is never passed on; the test
  // consumes it to choose the output name.
  std::vector<std::string> options;
  // The digest is compared as a string with the output of Sha256Hex, so it must be the full digest
  // in the same letter case.
  const char* sha256;
};

// Each instance gets its own folder through dir_, so the fixed input and output names do not
// collide between cases.
class CookGolden : public TexTool, public testing::WithParamInterface<GoldenCase> {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The input files the case names, written into the test's folder; the arguments naming them.
  std::vector<std::string> WriteInput(const std::string& input) {
    // The helper writes the bytes under the test's folder and returns the full path, which is the
    // form cook is given on its command line.
    const auto write = [&](const std::string& name, const Bytes& bytes) {
      WriteFileBytes(dir_ / name, bytes);
      return Path(name);
    };
    // The three PNG pictures use seeds 1, 2 and 3, so they differ in colour as well as in alpha.
    if (input == "opaque") return {write("opaque.png", Png(kWidth, kHeight, Alpha::kOpaque, 1))};
    if (input == "gradient") return {write("gradient.png", Png(kWidth, kHeight, Alpha::kGradient, 2))};
    if (input == "binary") return {write("binary.png", Png(kWidth, kHeight, Alpha::kBinary, 3))};
    // The DDS cube map is given to cook as a single input file. This differs from the "faces"
    // input, which hands cook six separate files with --cube.
    if (input == "ddscube") return {write("cube.dds", DdsCube())};
    if (input == "volume") return {write("volume.dds", DdsVolume())};
    // This input expands to seven arguments: --cube and then six face paths, in the order cook is
    // to take them as faces.
    if (input == "faces") {
      std::vector<std::string> args = {"--cube"};
      for (std::uint32_t f = 0; f < 6; ++f)
        args.push_back(write("face" + std::to_string(f) + ".png",
                             Png(kCubeSide, kCubeSide, f % 2 == 0 ? Alpha::kOpaque : Alpha::kBinary, 30 + f)));
      return args;
    }
    // Any other input name is treated as a colour format. Names accepted by FormatFromName become
    // a one-level DDS of that format.
    const std::optional<std::uint32_t> format = pixel::FormatFromName(input);
    if (format) return {write(input + ".dds", DdsOfFormat(*format))};
    // Names that FormatFromName does not take are looked up against the table's own names instead.
    const pixel::FormatDesc* pipeline = nullptr;
    for (const pixel::FormatDesc* row = pixel::AllFormatsBegin(); row != pixel::AllFormatsEnd(); ++row)
      if (row->name == input) pipeline = row;
    if (pipeline != nullptr) return {write(input + ".dds", DdsOfFormat(pipeline->code))};
    // An unknown name fails the case. Because an empty argument list is returned, cook then runs
    // with only the options and the digest check fails as well.
    ADD_FAILURE() << "no input " << input;
    return {};
  }
};

TEST_P(CookGolden, WritesTheRecordedBytes) {
  const GoldenCase& c = GetParam();
  std::vector<std::string> args = {"cook"};
  for (const std::string& arg : WriteInput(c.input)) args.push_back(arg);
  // This only detects whether the case asks for a PNG. The token is dropped from the arguments
  // below, so its only effect is the output file's extension.
  const bool png = std::find(c.options.begin(), c.options.end(), "png") != c.options.end();
  const std::string output = Path(png ? "out.png" : "out.dds");
  for (const std::string& option : c.options)
    if (option != "png") args.push_back(option);
  // The output path and -q always come last, after the case's options.
  args.insert(args.end(), {"-o", output, "-q"});
  const ToolRun run = Run(args);
  // The case stops here if cook fails, so no digest is taken of a missing or partial file, and
  // cook's error text is shown.
  ASSERT_EQ(run.status, 0) << run.err;
  // The digest covers the whole file, header and every level, so a change to any single byte fails
  // the case named by its label.
  EXPECT_EQ(tools::Sha256Hex(ReadFileBytes(output)), c.sha256) << c.label;
}

// "png" among the options writes a .png instead of a .dds.
// clang-format off
const GoldenCase kCases[] = {
    {"opaque_default", "opaque", {},
     "a9d31e5028c7b420bb1ffe2f0134eacb8e5949bfe5918829f0014442796a7119"},
    {"gradient_default", "gradient", {},
     "d3100c828376ab3c6a2b80b5bcad258065d3e03088d2c07662c343e5c0ff1981"},
    {"binary_default", "binary", {},
     "7236e7042870fdf70711c00699ca1a0848357579b409c2b62f73d57bd980cf0c"},
    {"opaque_R8G8B8", "opaque", {"-f", "R8G8B8"},
     "808e39d9963584ae33fead17fa221beaef108a06e88995c2816f61d5d17e9c8f"},
    {"gradient_R8G8B8", "gradient", {"-f", "R8G8B8"},
     "72b99ad86533821533a1b2c21a11c9b37ee8be8015cbf5f2ff5e9f8111f65588"},
    {"binary_R8G8B8", "binary", {"-f", "R8G8B8"},
     "4428f603d51698946f8aaeecebb622a0c54ae607c6de0f7c9e700ee47f5910d1"},
    {"opaque_A8R8G8B8", "opaque", {"-f", "A8R8G8B8"},
     "0d76a78a59e4c1a0173c81194d8a08d28fbc8c07b666bf3beca47fbbfece8fb8"},
    {"gradient_A8R8G8B8", "gradient", {"-f", "A8R8G8B8"},
     "d3100c828376ab3c6a2b80b5bcad258065d3e03088d2c07662c343e5c0ff1981"},
    {"binary_A8R8G8B8", "binary", {"-f", "A8R8G8B8"},
     "7236e7042870fdf70711c00699ca1a0848357579b409c2b62f73d57bd980cf0c"},
    {"opaque_X8R8G8B8", "opaque", {"-f", "X8R8G8B8"},
     "a9d31e5028c7b420bb1ffe2f0134eacb8e5949bfe5918829f0014442796a7119"},
    {"gradient_X8R8G8B8", "gradient", {"-f", "X8R8G8B8"},
     "5ba3713c46137aa6982d8a3180ff6b58bf6785b43324c6c6a0894bbbc1545a6c"},
    {"binary_X8R8G8B8", "binary", {"-f", "X8R8G8B8"},
     "54c2d04a619656544a6d5d9d70019171e7d2c74032dccb0f9c44a5b186e31000"},
    {"opaque_R5G6B5", "opaque", {"-f", "R5G6B5"},
     "73bdf007adea24a11188517c28dff0435bf1a083fe829a5dd7d19c18b7cfec41"},
    {"gradient_R5G6B5", "gradient", {"-f", "R5G6B5"},
     "04f84d6a733da6b067beca92fdf8da62b35044762de05b05b657d44822de9682"},
    {"binary_R5G6B5", "binary", {"-f", "R5G6B5"},
     "466bcc64d66bde171297f499ca8d3685c3ddbc0368e665ee63acd63dc226ce27"},
    {"opaque_X1R5G5B5", "opaque", {"-f", "X1R5G5B5"},
     "1e8a3931a70e9df21c733a7f1da5907479a4a162e1dc9c91678d381d99f3ce3e"},
    {"gradient_X1R5G5B5", "gradient", {"-f", "X1R5G5B5"},
     "3a02f916d838646af70f17c61a0b3ba94a3f5336eef608d69b77029ceeb5ff93"},
    {"binary_X1R5G5B5", "binary", {"-f", "X1R5G5B5"},
     "107004e2724bf35018278531a4988a22c14ce86fc9722b45cf0cfd38f7c6c6c7"},
    {"opaque_A1R5G5B5", "opaque", {"-f", "A1R5G5B5"},
     "1b3422e392551f35919f5dabcab5e4d209d46604f64367e24adeb55e39827f9d"},
    {"gradient_A1R5G5B5", "gradient", {"-f", "A1R5G5B5"},
     "2a356b90c60dc4805f2abe6421fc2bc489a22ae6afe1773e95357aba645e459c"},
    {"binary_A1R5G5B5", "binary", {"-f", "A1R5G5B5"},
     "43ec74717ecd3314bf1afaea2acd532f179e3f9eb3feb59e293fecc9933cd3f0"},
    {"opaque_A4R4G4B4", "opaque", {"-f", "A4R4G4B4"},
     "3a6b6c4ccb5c017c49474fd089119e7e1dc1feae7dfb71ded46b8d4115e28c0c"},
    {"gradient_A4R4G4B4", "gradient", {"-f", "A4R4G4B4"},
     "e8232392eeb469bf57bb60a8f64893082c020b6a1eea38e9edba9d2b2934d472"},
    {"binary_A4R4G4B4", "binary", {"-f", "A4R4G4B4"},
     "4ba13bb1146ead9baa0eaf0873d477193e090733d6a8d17a14e07b8673ed6a7d"},
    {"opaque_R3G3B2", "opaque", {"-f", "R3G3B2"},
     "34adf9ce7acd201aa6561c30fc697e3d0f0c29d5ff0d91d7203e904d2f4884a4"},
    {"gradient_R3G3B2", "gradient", {"-f", "R3G3B2"},
     "59c42e64857dafb72635498ed52bc0a29bc1e368bfd34524dfe2690f125cc14c"},
    {"binary_R3G3B2", "binary", {"-f", "R3G3B2"},
     "ae26cd4f7630794624fe505215502324a6dc06a0a2a90cdfd5740a3f3981f8f9"},
    {"opaque_A8", "opaque", {"-f", "A8"},
     "066f9ab4ac0c2c0eee3f485a7b2c112e139d8ce0eb2eec58e0180c7cc1279ddc"},
    {"gradient_A8", "gradient", {"-f", "A8"},
     "b2a2f1d38eb50c5a40bb6cae7eaf8fa4036e06601d8d3b1722b1b9c2ab05bf2d"},
    {"binary_A8", "binary", {"-f", "A8"},
     "6b4f5ca1954cd712eca3f9cdd8cdb5a8b9c77086f205718ead025ebc6a63e452"},
    {"opaque_A8R3G3B2", "opaque", {"-f", "A8R3G3B2"},
     "a926a6497d7827769c71c75481b6985ab0efc610977a1e8d57bf122568299c21"},
    {"gradient_A8R3G3B2", "gradient", {"-f", "A8R3G3B2"},
     "56f071aa3833fc48e5fadfbe79f4748bf9dabed2636124c6b6996c441825edf7"},
    {"binary_A8R3G3B2", "binary", {"-f", "A8R3G3B2"},
     "d1d65733976ec47c142d2ec2647d77cc009499f38d6b40bfdca027d2c59c8956"},
    {"opaque_X4R4G4B4", "opaque", {"-f", "X4R4G4B4"},
     "742ba2ac44ace44b56fcded5b19a7919edc34f0c3b09f3c7cbc1dc758ce9c714"},
    {"gradient_X4R4G4B4", "gradient", {"-f", "X4R4G4B4"},
     "fb35e6a9b59bbffe10c6d385321af746bd9fd5b09073ff9c6c2ab209646adbff"},
    {"binary_X4R4G4B4", "binary", {"-f", "X4R4G4B4"},
     "df24f4a196fa3ad60075bc00fad05775e8968a3dd4c9cf1dd481c2b8520620df"},
    {"opaque_L8", "opaque", {"-f", "L8"},
     "a524386a9e91c7aa043b5b553f6d08c021ad886b2e67512a0a771bdc28ed19c6"},
    {"gradient_L8", "gradient", {"-f", "L8"},
     "277136ce825a15bb1a879a4a80304b717b155764179eaca6e96ea82dce3c77e0"},
    {"binary_L8", "binary", {"-f", "L8"},
     "19f39d6f1d4837f2180a03101a7e475fb5a2055221eb848961c90dfd1621aea5"},
    {"opaque_A8L8", "opaque", {"-f", "A8L8"},
     "ee770e756e7ebb03adcebc3abe9215bf2eb6076faf3d0de61a0f93931e853b8c"},
    {"gradient_A8L8", "gradient", {"-f", "A8L8"},
     "efff2a4c441a37c66c092f82a2c8459abdc05f3493c3e5c59c9df76b96a97924"},
    {"binary_A8L8", "binary", {"-f", "A8L8"},
     "d0f8760ac806d698f4455651c745d8c91132951c6ed5532ba347b88ba626ca51"},
    {"opaque_A4L4", "opaque", {"-f", "A4L4"},
     "955a011cc15b57bdc6b25bf1ff2762ae78edb13b40fa0a168cfe7892138a56c0"},
    {"gradient_A4L4", "gradient", {"-f", "A4L4"},
     "74dd9d36c44f1c37b312b5ba4e9f5f13fdecc24d1a6aa25b0bbe4bf182659948"},
    {"binary_A4L4", "binary", {"-f", "A4L4"},
     "ad2d789eef9bd025cf6f9e71723bfa9f28216606bc0d5221a43a2d7b7e5960b4"},
    {"opaque_DXT1", "opaque", {"-f", "DXT1"},
     "1f3901163461f78a016647963d415415b7b17354b9fdc28c0df67002e2a2a6fe"},
    {"gradient_DXT1", "gradient", {"-f", "DXT1"},
     "9e34c6ebca086852b5541711b54822e34f94ae1a4bd26af0b72c8eaae8a95d4a"},
    {"binary_DXT1", "binary", {"-f", "DXT1"},
     "7870a9b097540355cbeb4e7edd32b6c4a91a9d0f5d6609e2379afc80b827cc19"},
    {"opaque_DXT2", "opaque", {"-f", "DXT2"},
     "2f358e31d47a609abf9d0135c497e976f5bdf5e6261be4c7c31d1e93d37b7277"},
    {"gradient_DXT2", "gradient", {"-f", "DXT2"},
     "9df1a2294c9185bc04806ba83b44cbb8c279974e7437f07b52e078cb851207d7"},
    {"binary_DXT2", "binary", {"-f", "DXT2"},
     "6c72361f6019499f4c7663ca065e40e6ba4e6a45411be0cd1099e74e861d214e"},
    {"opaque_DXT3", "opaque", {"-f", "DXT3"},
     "db4633a59e5bd9d9ba614aaf1cb109f4f03f6efa3602086d114b2323c51ebfe9"},
    {"gradient_DXT3", "gradient", {"-f", "DXT3"},
     "db6e5935d19ff3ee3e642878e7635e06b6ba2f6b677c50fc91f2a0126a9946d3"},
    {"binary_DXT3", "binary", {"-f", "DXT3"},
     "86fad020f0e1bfff9b29eb290ba740f923b557f87f51f4b58eef4ad0b76069b2"},
    {"opaque_DXT4", "opaque", {"-f", "DXT4"},
     "2a2fb864081faf21afa2010f519703c073144e9b45095b17aa6a2e6610057290"},
    {"gradient_DXT4", "gradient", {"-f", "DXT4"},
     "e653e24546e7ac801887f877dec1dd9072c9ce19cc8eacbaf404a2a3abd65c99"},
    {"binary_DXT4", "binary", {"-f", "DXT4"},
     "45ef65da28379235984bbd8714ac0a53f8d7ee9a2ee6984b73b86e59a641d8cc"},
    {"opaque_DXT5", "opaque", {"-f", "DXT5"},
     "f8222fa8561ff454a365eb1d7acb0d98834fbee8b56e24e2bd0b027b8f09cae4"},
    {"gradient_DXT5", "gradient", {"-f", "DXT5"},
     "2d9a2202ad99540929bdc19238d331b9714c21c2d2aa6182a5b38c94bc85e54c"},
    {"binary_DXT5", "binary", {"-f", "DXT5"},
     "a18ea2cdeddbe35a69b609455adc562811e83e4217ca7c3a1c096d1e76aca9a9"},
    {"opaque_A8B8G8R8", "opaque", {"-f", "A8B8G8R8"},
     "33e111cd0c05ba3200597d3e55d1545610f4e0538d66e933e475dccfd7d668fb"},
    {"gradient_A8B8G8R8", "gradient", {"-f", "A8B8G8R8"},
     "f6a7cb529f3a2a514c1a669bb25e440c5b98b686c60d6f33c23536f972465562"},
    {"binary_A8B8G8R8", "binary", {"-f", "A8B8G8R8"},
     "c2516fc72a3ac492f5e11e4e72da00e79b3cfb72fa7ab7a9546dd8411fba680d"},
    {"opaque_ATI1", "opaque", {"-f", "ATI1"},
     "d4ac3873d4ab038100a4311ea15c53a5c70280aee097299a38809025ef2df46b"},
    {"gradient_ATI1", "gradient", {"-f", "ATI1"},
     "efdc2af020fdd82f52d6990a88c6b116f47ed02bec2cd0076682c8100161e65e"},
    {"binary_ATI1", "binary", {"-f", "ATI1"},
     "41c847b98c4c2e05fb78aca670c3e1c9401b40908ec11b01981f3e26261c6ce2"},
    {"opaque_ATI2", "opaque", {"-f", "ATI2"},
     "33c4cde2f3ae81e0ece7c37f8ab6b3acbaa28c0749143f0f191c64d320886fdc"},
    {"gradient_ATI2", "gradient", {"-f", "ATI2"},
     "37d687a2655c64ce54c31b1212b360c57a9262e9825ff106a2a1c165ce3dc9ae"},
    {"binary_ATI2", "binary", {"-f", "ATI2"},
     "274806852e9d420b567a593926e5f60509da5b636b18c3489ccd270f47a7d001"},
    {"opaque_BC7", "opaque", {"-f", "BC7"},
     "e866e977c7baa4bc64a1ff2e1769fa3d40bb6abfe96bbe4a19824d162e2f844f"},
    {"gradient_BC7", "gradient", {"-f", "BC7"},
     "ff0fb673867abab5b1d05509bd72028e2812cb34e76f359a9fdc7de0e8229b50"},
    {"binary_BC7", "binary", {"-f", "BC7"},
     "b317fb7244388accbc99e861d71aca539f6c6ec88a342e26ec6143f77092309f"},
    {"opaque_png", "opaque", {"png"},
     "2830065b40e1075f6cf1477086b4c2545bc84631d368c28b3986aab6376906c5"},
    {"gradient_png", "gradient", {"png"},
     "0adc078521dcdc9de7642ce5e09752a1200f1ecf7f51af96c74776e3484c4b51"},
    {"binary_png", "binary", {"png"},
     "36e404b5c10ba7e7e0364afaf850c7f0c17b29535bbac8b7caae2d79ed8320da"},
    {"opaque_png_DXT1", "opaque", {"png", "-f", "DXT1"},
     "8a91f89ccabdc070ae0afab9c7df25cb74c2512a7350a2378a5a9c58bd31b448"},
    {"gradient_png_DXT1", "gradient", {"png", "-f", "DXT1"},
     "c27923da7d8064d12970cd57a619fb9e46e783efe718b22a3e20957a4a4d8c68"},
    {"binary_png_DXT1", "binary", {"png", "-f", "DXT1"},
     "a21b1cec8c381b77e90ec69d25112e366a6031dead1c7687591890c7930f097c"},
    {"gradient_png_BC5", "gradient", {"png", "-f", "BC5", "--linear"},
     "0313e942437210644619c23fd2c50e2cc2693fbdffccb461570d39c4c158df11"},
    {"gradient_png_BC7", "gradient", {"png", "-f", "BC7"},
     "da4ba1c29e910145feea3126e88565db4e31390587ddec621ac238db007b5172"},
    {"opaque_png_level1", "opaque", {"png", "--level", "1"},
     "0c228f6f77d70a8fa13b8bc7cb124a2856faa9f2bc45b6e3054f4130315f90ad"},
    {"gradient_png_zlib6", "gradient", {"png", "--png-level", "6"},
     "87d9dac9bb16045b8e4ee9d27537134acdac8dd88519675149c055ab77243bae"},
    {"opaque_png_L8", "opaque", {"png", "-f", "L8"},
     "a923321c0a1e3637c4831df7d455fe054746b5a6650a494ae6522c33995034b6"},
    {"binary_png_A1R5G5B5", "binary", {"png", "-f", "A1R5G5B5"},
     "2582bfa9ca5ac74c47ebd4f729aa88e73125873d14776e0964ffb0d687b6cb15"},
    {"gradient_png_premultiply", "gradient", {"png", "--premultiply"},
     "c92667d7e88801ccff9a845b5c2b082b90d69652ada3e558a25e09aa11b7b681"},
    {"opaque_linear", "opaque", {"--linear"},
     "04b6497b18a6d6f02b6410db515b75907ff2bf51ca097ea152f8c5a5b054d10d"},
    {"gradient_linear", "gradient", {"--linear"},
     "3f45ec9438ced47c8e5b562c7c0f97fdc35123d0d6e9d60d8acb6483554192f9"},
    {"binary_linear", "binary", {"--linear"},
     "cbbd8bb5bee390da6879a9241eab1b315b28b8cf415402eaee20c39141c7eada"},
    {"opaque_linear_DXT1", "opaque", {"--linear", "-f", "DXT1"},
     "a7c9e3ef277b9bf89d6b4de88ea399174e6f22e9e9c79cdc0fb9cb9fe96a825d"},
    {"gradient_linear_DXT1", "gradient", {"--linear", "-f", "DXT1"},
     "30f957deeae091951557a930aafd06173a13e828b03cbc2cf396041278e7aded"},
    {"binary_linear_DXT1", "binary", {"--linear", "-f", "DXT1"},
     "31ad7fe7457962c592bf3a01e05ed30650e48606befdca1abc0e77d6963f6a00"},
    {"opaque_premultiply", "opaque", {"--premultiply", "-f", "A8R8G8B8"},
     "0d76a78a59e4c1a0173c81194d8a08d28fbc8c07b666bf3beca47fbbfece8fb8"},
    {"gradient_premultiply", "gradient", {"--premultiply", "-f", "A8R8G8B8"},
     "5d53f30deff782ed9ed202beee4898885a862b3b1c4de8b97f41b1fe5f621b64"},
    {"binary_premultiply", "binary", {"--premultiply", "-f", "A8R8G8B8"},
     "3226fda607ddbebfe227999c5d1f180f3b7c19fe48ef1db9bafc5b1e8d6e899d"},
    {"opaque_premultiply_DXT5", "opaque", {"--premultiply", "-f", "DXT5"},
     "f8222fa8561ff454a365eb1d7acb0d98834fbee8b56e24e2bd0b027b8f09cae4"},
    {"gradient_premultiply_DXT5", "gradient", {"--premultiply", "-f", "DXT5"},
     "d26e1906319728ad7b8e6554e1bfa045cbe9dada764f1c1da51c24f2818677cb"},
    {"binary_premultiply_DXT5", "binary", {"--premultiply", "-f", "DXT5"},
     "e69b7b715f64a29aafa3048a14f5bfd30fb0d35ec506e7c28b943de36866690d"},
    {"opaque_coverage", "opaque", {"--coverage", "0.5", "-f", "A8R8G8B8"},
     "0d76a78a59e4c1a0173c81194d8a08d28fbc8c07b666bf3beca47fbbfece8fb8"},
    {"gradient_coverage", "gradient", {"--coverage", "0.5", "-f", "A8R8G8B8"},
     "8ecdaae7f6e7b801a655632b533e1de6f878352bbb749ae9f0d91bcd084d0173"},
    {"binary_coverage", "binary", {"--coverage", "0.5", "-f", "A8R8G8B8"},
     "0a58ce715c07f890c25f164c208c36f2e2ab13d004fbd396cbcaaf4d81e327cb"},
    {"opaque_coverage_DXT5", "opaque", {"--coverage", "0.3", "-f", "DXT5"},
     "f8222fa8561ff454a365eb1d7acb0d98834fbee8b56e24e2bd0b027b8f09cae4"},
    {"gradient_coverage_DXT5", "gradient", {"--coverage", "0.3", "-f", "DXT5"},
     "396e8a6058594a4e7bc85ab5672734a6167cad3a2a493ea0deafcf1075606c39"},
    {"binary_coverage_DXT5", "binary", {"--coverage", "0.3", "-f", "DXT5"},
     "56d80d8a6fe157a1ab400529e4d405b34c9ce650a8961049a8ab7368560a3578"},
    {"opaque_normal_swizzle_DXT5", "opaque", {"--normal-map", "--swizzle", "1g0r", "-f", "DXT5"},
     "d6211fce529c22c32cde65a7c10d6a5885430ef1f594ea1f3f78399d7d459fc8"},
    {"gradient_normal_swizzle_DXT5", "gradient", {"--normal-map", "--swizzle", "1g0r", "-f", "DXT5"},
     "5ec3e75a07a70f16cc2a82330eb036b35c7316ad3d505f90257951c8b1eebcd0"},
    {"binary_normal_swizzle_DXT5", "binary", {"--normal-map", "--swizzle", "1g0r", "-f", "DXT5"},
     "fd502f6839539c603ed64d4161fab0dae80bcd2dd5b8c763726c40fae2e4a1ff"},
    {"opaque_normal_BC5", "opaque", {"--normal-map", "-f", "BC5"},
     "f03ca7e2634fbef1cd8acc4ed824070e2acd2a2bfeb2fbff2f79672d9ea2a23b"},
    {"gradient_normal_BC5", "gradient", {"--normal-map", "-f", "BC5"},
     "f8782198c4d8251dded5047b5156aa2df702cb11c978bf398a55a311e7ed91c2"},
    {"binary_normal_BC5", "binary", {"--normal-map", "-f", "BC5"},
     "5ef288e7d369f67fb98f85acf4aa19b8eb88aa43d6f89aa2226146bc5dcb877e"},
    {"opaque_normal_A8R8G8B8", "opaque", {"--normal-map", "-f", "A8R8G8B8"},
     "d19b3960ca52b59fef9ccbaee1e4998ed6c7d01583e0c14d4c81b4d873ce2a5b"},
    {"gradient_normal_A8R8G8B8", "gradient", {"--normal-map", "-f", "A8R8G8B8"},
     "d4b5409252f277c8b1781ee3161f50ec76df7c0dd35f39fc4d885afd6860e78b"},
    {"binary_normal_A8R8G8B8", "binary", {"--normal-map", "-f", "A8R8G8B8"},
     "f7d0a1098978d607e306aa44279bc916f08b995b33d1b45c74b7c4612e10463a"},
    {"gradient_swizzle_abgr", "gradient", {"--swizzle", "abgr", "-f", "A8R8G8B8"},
     "e1719f3c7f42ae0528ffd10ff7ff635e0e60278e887a896a242192709f8a3502"},
    {"opaque_resize_up_box", "opaque", {"--resize", "50x30", "--resize-filter", "box"},
     "a0022a83ad25eb54281f7c1c06cfec1f361bc94ea4ca936cfd67df4ace0afb45"},
    {"gradient_resize_up_box", "gradient", {"--resize", "50x30", "--resize-filter", "box"},
     "c4ec25546622fff1c9606e04862045b1423b4512f060527cce5feae3bbf73275"},
    {"binary_resize_up_box", "binary", {"--resize", "50x30", "--resize-filter", "box"},
     "8700d8f14ec05f3bc6cfe7892051b058af223f4b9ecd36462b03d71187090b4b"},
    {"gradient_resize_down_box", "gradient", {"--resize", "16x0", "--resize-filter", "box", "-f", "DXT5"},
     "fcdfcb9977b235c70a3ed9c01ce987151866106f5bc21687439d877bf3c059db"},
    {"opaque_resize_up_tent", "opaque", {"--resize", "50x30", "--resize-filter", "tent"},
     "f820c11870b4a68dfae53633ee2c51e342bfe6b45b7cfd13f98438cbd9f1d5d2"},
    {"gradient_resize_up_tent", "gradient", {"--resize", "50x30", "--resize-filter", "tent"},
     "63ddd264bb8fcacc39ec89177781edb3ae42ebd5e476ed059f58dc40884c9f05"},
    {"binary_resize_up_tent", "binary", {"--resize", "50x30", "--resize-filter", "tent"},
     "597a1bcfab2e239eda86acd7d0c9b1db0f0317e7d3f8cc696ffa8853afb10f87"},
    {"gradient_resize_down_tent", "gradient", {"--resize", "16x0", "--resize-filter", "tent", "-f", "DXT5"},
     "814337e136b58bb3166232da7a6b33a49f133a3fff49c758a60e877b16d75f79"},
    {"opaque_mips_tent", "opaque", {"--mip-filter", "tent"},
     "68ca2d12029bce04546579698840715bef54fc4e0f2813ad931cfdefad487202"},
    {"gradient_mips_tent", "gradient", {"--mip-filter", "tent"},
     "4300343144f288654024fff28c317b5aa0d3060ae1a2d587baabcec60062bb53"},
    {"binary_mips_tent", "binary", {"--mip-filter", "tent"},
     "3dd47985e62160d3587cb7dd487a04f5f26a7fa204a506374aa0a07427af3f87"},
    {"opaque_resize_up_lanczos3", "opaque", {"--resize", "50x30", "--resize-filter", "lanczos3"},
     "473a4ca1d3f836e28762a9ae1fb3dba8365e983e4e7c005833ee52f33e5a9203"},
    {"gradient_resize_up_lanczos3", "gradient", {"--resize", "50x30", "--resize-filter", "lanczos3"},
     "e639e38d75321c033d5199fcd1c377e3d087d2e8a95c561cae25c3fd23ac1142"},
    {"binary_resize_up_lanczos3", "binary", {"--resize", "50x30", "--resize-filter", "lanczos3"},
     "1a0b5ea4f0ab012fb5021ef8b2e4d127fa6254a8f346328b835f77d76b3d0f7c"},
    {"gradient_resize_down_lanczos3", "gradient", {"--resize", "16x0", "--resize-filter", "lanczos3", "-f", "DXT5"},
     "db18217aebed4d189ff0c597cd9b911440f39424bb50046b2d9f7704452019cf"},
    {"opaque_mips_lanczos3", "opaque", {"--mip-filter", "lanczos3"},
     "2783686a5d11ed27c92d1c8cd23d6362715336985cc8559a77af99cb4dc1008e"},
    {"gradient_mips_lanczos3", "gradient", {"--mip-filter", "lanczos3"},
     "16e239a9e610afab15055436b87e119ef92e5d492b7baef3b26bbd96b6e05a5f"},
    {"binary_mips_lanczos3", "binary", {"--mip-filter", "lanczos3"},
     "bc443651b6866b3e3bed947ae7e323cd379214d532f3b99e3d7257fca922d1eb"},
    {"opaque_quality_fast_DXT1", "opaque", {"--quality", "fast", "-f", "DXT1"},
     "e4b61511b6eac92435428a1cc54ef040a4df0bc635b7a78f4f17507e6c53a596"},
    {"gradient_quality_fast_DXT1", "gradient", {"--quality", "fast", "-f", "DXT1"},
     "d2a6f8ccc5a3cf84927dfe488f879a2f28f4a6456f5e030de5b12c96e7a7454d"},
    {"binary_quality_fast_DXT1", "binary", {"--quality", "fast", "-f", "DXT1"},
     "08509fdea6530b6514e13bbaac1d3c25987801daca9538fe8ead048cf0f520f4"},
    {"gradient_quality_fast_DXT5", "gradient", {"--quality", "fast", "-f", "DXT5"},
     "3d7aa9261a7fafb98ffa078583187cf4557296c0f9a77548b78f4a3eb3baadf3"},
    {"opaque_quality_fast_BC4", "opaque", {"--quality", "fast", "-f", "BC4"},
     "329b971aa0c8630b3e7e71786689c8f8291d569a9c80de1a2ab9df9a774c2570"},
    {"opaque_quality_fast_BC5", "opaque", {"--quality", "fast", "-f", "BC5", "--linear"},
     "4ee4ca55a37300c0e21ac7e8f2eda5be30ef71a074e8582681a28d2b26405db0"},
    {"opaque_quality_high_DXT1", "opaque", {"--quality", "high", "-f", "DXT1"},
     "e97b3f847398e4582f008c1a1c07afdc1de91cccc77bc5a578591d141160d962"},
    {"gradient_quality_high_DXT1", "gradient", {"--quality", "high", "-f", "DXT1"},
     "b75c9aeb004037bf4d44820cfa0fd4c0acfc95deab55459b60775522ce705350"},
    {"binary_quality_high_DXT1", "binary", {"--quality", "high", "-f", "DXT1"},
     "9d55be83c0488753659a0df96bf7709f964233942fda1231a9295f49264f18c6"},
    {"gradient_quality_high_DXT5", "gradient", {"--quality", "high", "-f", "DXT5"},
     "35d3d1befb0478b6b62f37c0a9783800a849cec313015e26ff58df2bc97dfb06"},
    {"opaque_quality_high_BC4", "opaque", {"--quality", "high", "-f", "BC4"},
     "474d7342fa70b9c422f5e2768fd1d302cf7e69c66173113ddf94142814fb778f"},
    {"opaque_quality_high_BC5", "opaque", {"--quality", "high", "-f", "BC5", "--linear"},
     "f3f2f057875f2f4d8c85954b4e972073216bef883ea515c5517a7b5b9f982974"},
    {"opaque_quality_fast_BC7", "opaque", {"--quality", "fast", "-f", "BC7"},
     "41cf5c38bf10358b5f0c033a094398d1d37cf6ca73eb588e963184c3780d2103"},
    {"gradient_quality_high_BC7", "gradient", {"--quality", "high", "-f", "BC7"},
     "4cf0840f05a7362c347c78e0179566cff04ab6df54dc114ffee7c8d37581148b"},
    {"opaque_perceptual_DXT1", "opaque", {"--weights", "perceptual", "-f", "DXT1"},
     "7d1e753e0569dd0ed90df384cdd470c63f63077c4f7b49adc8e3f84c30fb03bf"},
    {"gradient_perceptual_DXT1", "gradient", {"--weights", "perceptual", "-f", "DXT1"},
     "f2037793f5376022ff13c77c638a0784fdab386ba4ee3893166b66bac5b4bcaa"},
    {"binary_perceptual_DXT1", "binary", {"--weights", "perceptual", "-f", "DXT1"},
     "b1addf3406e7e21e8a8909f2199d263f3db48362c676bba9898a09fb8da11a37"},
    {"gradient_perceptual_BC7", "gradient", {"--weights", "perceptual", "-f", "BC7"},
     "818c30ca9ec4e61e6592585b5878a8411f95bec08ab879b75c1ba4fca5d86f5b"},
    {"opaque_dx10", "opaque", {"--dds", "dx10"},
     "a0bc789ac5915de1839c7a7c7db0a7440451d0f305f76566798bfbb5dfd54454"},
    {"gradient_dx10", "gradient", {"--dds", "dx10"},
     "45b1bd0f80920132f048529f8d081b52c09d8b9ee9fd68952f61bd2d5234b9b0"},
    {"binary_dx10", "binary", {"--dds", "dx10"},
     "2cc62e6314171a146c8f651d9ba3967dcf0f3827d168c94fab4346fc35690089"},
    {"opaque_dx10_DXT1", "opaque", {"--dds", "dx10", "-f", "DXT1"},
     "c2b4fa74c0cf76e2167c4a8edefd0b07913deeff8e80494c4afabacc41711074"},
    {"gradient_dx10_DXT1", "gradient", {"--dds", "dx10", "-f", "DXT1"},
     "e9ab6c964158aedffd5f413c87c43ec342e71cb834d9b7378b1cb72b7028efab"},
    {"binary_dx10_DXT1", "binary", {"--dds", "dx10", "-f", "DXT1"},
     "94bb1eefe74c071888da59998f57e4021adf8776b1c0ea569f2dfca93d1deee9"},
    {"opaque_dx10_A8B8G8R8", "opaque", {"--dds", "dx10", "-f", "A8B8G8R8"},
     "d44bf3a63d8126e02b6dae70e3ffccdd97d2d28e69cad7b89d8d584d40055aba"},
    {"gradient_dx10_A8B8G8R8", "gradient", {"--dds", "dx10", "-f", "A8B8G8R8"},
     "e8298e60f6719a4b6c690ce29f2a1d3b50255f463d56debecec257264626fbf1"},
    {"binary_dx10_A8B8G8R8", "binary", {"--dds", "dx10", "-f", "A8B8G8R8"},
     "2b084f1d4e482edbec5d1134cb4559468ff13b4231816dcde6b459d6ef74dc70"},
    {"opaque_dx10_BC5", "opaque", {"--dds", "dx10", "-f", "BC5", "--linear"},
     "bc2de21177fe73a7bb37bf77d5fd0255f04d75f67581bbe0cb9fab02239466de"},
    {"opaque_dx10_L8", "opaque", {"--dds", "dx10", "-f", "L8", "--linear"},
     "50a63cea5db29c2152137e8bd49652b7d1a2520a5c61b33d26a8d2df91ca4038"},
    {"gradient_dx10_premultiply_DXT5", "gradient", {"--dds", "dx10", "-f", "DXT5", "--premultiply"},
     "da0337f00a493f1904918e719cf623a0990b3c9060e0283762b727b0cd901eea"},
    {"gradient_dx10_DXT2", "gradient", {"--dds", "dx10", "-f", "DXT2"},
     "00d177d5358300f7d8c5266579743c0b53d54cfce17898a607fe3aa586de23af"},
    {"gradient_dx10_BC7", "gradient", {"--dds", "dx10", "-f", "BC7"},
     "4c7142344202264b13cc588a7e796ed7eb928d28389d004b8c2d0e23c56313e9"},
    {"opaque_dx10_linear_BC7", "opaque", {"--dds", "dx10", "--linear", "-f", "BC7"},
     "127036a92500537fff233ab718e17876aad20adbc7987f1895133a52eef0179b"},
    {"opaque_wrap", "opaque", {"--address", "wrap", "--mip-filter", "lanczos3"},
     "1aeb5a9aeed7409a5fe87d4f4e91759ca58a59e2f7d071965d2a8872e6cb60a7"},
    {"gradient_wrap", "gradient", {"--address", "wrap", "--mip-filter", "lanczos3"},
     "451490da6f89d0b27368f2759d889b6b6f3c9ee8c31b31b284988641d3f134a0"},
    {"binary_wrap", "binary", {"--address", "wrap", "--mip-filter", "lanczos3"},
     "f02c7fddfb1e294c025d362c1b57bfd9eafe29311d816ebc1cd43c3d9fae4885"},
    {"opaque_max_size", "opaque", {"--max-size", "16"},
     "c9cad9218cfaf8eac70b83d0bb5a6b241919af1284789c5e7ccf6a633fec37c5"},
    {"gradient_pow2_up", "gradient", {"--pow2", "up"},
     "3e6c94871a3138676f63be662a6aa59afdcde02bf214cfa4441b398663449f11"},
    {"gradient_pow2_down", "gradient", {"--pow2", "down"},
     "48b5a555cd03c39b635294ff3ef8835df8712bef77ad517355b340f51c5585e8"},
    {"gradient_pow2_nearest", "gradient", {"--pow2", "nearest"},
     "dc9a0d7ecd7542067418c935fe1eb357e89b60c723a8be9bca9b5c1463de044f"},
    {"opaque_no_mips", "opaque", {"--no-mips"},
     "cf6a8acdbb4bb569213dea822b90b3469688c066fde2ebddd654925a1b9513e8"},
    {"binary_levels3", "binary", {"--levels", "3", "-f", "DXT1"},
     "4cfecde128b5ac9622678b0cdd2657f39a7d6947fcf0ed82bc5a374d8cc54cef"},
    {"faces_default", "faces", {},
     "42a58bae03a249e2dce045b8f9bb61fa01be275e2fe968303933cdac9424bcc3"},
    {"faces_DXT1", "faces", {"-f", "DXT1"},
     "286b79cff485e441af2c4c24ccab3baf9f3cb2185d1eaf0982107e5f6e29e3a7"},
    {"faces_dx10_DXT5", "faces", {"-f", "DXT5", "--dds", "dx10"},
     "3c829fd70ddb460a03fda2374c03f491f0245042889d1b94fd28c55647da5898"},
    {"faces_lanczos3", "faces", {"-f", "A8R8G8B8", "--mip-filter", "lanczos3"},
     "0148f3a51a2d68f61012fbb257e0a6aa354a45649866710332578bb1ed2a968b"},
    {"faces_premultiply", "faces", {"--premultiply"},
     "ae664b122c85b6faf2caf0e43bd139a1f85a5a8be6951123f4fc68ba6de17337"},
    {"faces_normal_BC5", "faces", {"--normal-map", "-f", "BC5"},
     "6984692bb45296d5e4acfca0b2999b9433001cd456dff746564cfc76472607eb"},
    {"faces_BC7", "faces", {"-f", "BC7"},
     "dbc87cd3f6f64bdc8f1a95112aa647f33e0fc3a2571dfef6fa4640235529266e"},
    {"ddscube_default", "ddscube", {},
     "6f855bd57a5f5a8e0f8549ba82adb4abe71976522038ad9897c969fee9f9b511"},
    {"ddscube_DXT1", "ddscube", {"-f", "DXT1"},
     "6015f6480151a905e70fc38679bb9b796d916aa88ce0b898d3825e0fc817ff7c"},
    {"ddscube_dx10_BC3", "ddscube", {"-f", "BC3", "--dds", "dx10"},
     "12d47b59741be4d79f0de43c94313bcffd2fab6fb07ae7c6cf1e86d1fb6fe7c1"},
    {"ddscube_linear", "ddscube", {"--linear"},
     "69fcde217a89903c524d0145e4b3083825dbfbe287297d16f7c2786157fed130"},
    {"ddscube_resize", "ddscube", {"--resize", "8x8"},
     "c05057cd5376de3839f1ee8522dcc85575a1343442798aed3e290dfbdf66e444"},
    {"volume_default", "volume", {},
     "a68770e4f2feb547ae090a5d9df732698ee74322a1325bbe2fd26d9e4d194658"},
    {"volume_DXT1", "volume", {"-f", "DXT1"},
     "d18d84b30d0846945879fddad682cbc943938f2d9ffed3b37592615b57df90e0"},
    {"volume_linear", "volume", {"-f", "A8R8G8B8", "--linear"},
     "8a9e8d5332b6abb59101bc1e317c45996b7a39b34bfd2d001887ecf043c3caa4"},
    {"volume_dx10", "volume", {"--dds", "dx10"},
     "eee9c229793a50b55aae2f26c64cc936987fc37b63d667be69459ab8a3df5f71"},
    {"volume_resize", "volume", {"--resize", "6x4"},
     "4dc2b4c1b3619f29c182cdc4feb6bdd8bce6b0858d062edbd39b1191cbef9e88"},
    {"volume_tent", "volume", {"--mip-filter", "tent"},
     "188d033f7a483dc6e615a1cfa83f6ae0c6d609601155e459b3a1efde97471746"},
    {"volume_BC7", "volume", {"-f", "BC7"},
     "93f9b6504f098a868373336ac1b520a9f95ca151db182c90ccbb21f18e1691eb"},
    {"from_R8G8B8", "R8G8B8", {"-f", "A8R8G8B8"},
     "ba4942215584405c1922592ae01341ccfe9ee971866768653886a058a48108c1"},
    {"from_A8R8G8B8", "A8R8G8B8", {"-f", "A8R8G8B8"},
     "81f76e492052987a9e704899346acc62ecdc1d0fb4004ab71bb0293060feca88"},
    {"from_X8R8G8B8", "X8R8G8B8", {"-f", "A8R8G8B8"},
     "abf5e1b73f314070b475cd6078dbef087ab3cd149f9d9d19f1d28ff5015016f5"},
    {"from_R5G6B5", "R5G6B5", {"-f", "A8R8G8B8"},
     "efb56727082abca72da525e288c7ae6e033935cd7d46cfbdd055283ab52e930c"},
    {"from_X1R5G5B5", "X1R5G5B5", {"-f", "A8R8G8B8"},
     "80f00e75deb11479901c3b7190104f3ac7b93fc245b479e58e14a7a429cd0c96"},
    {"from_A1R5G5B5", "A1R5G5B5", {"-f", "A8R8G8B8"},
     "1af4a94182a594073df362927d711c4bddc712f59c59c657347e4ae707b83db1"},
    {"from_A4R4G4B4", "A4R4G4B4", {"-f", "A8R8G8B8"},
     "32f3953cde612248c509b83a21eef11c3f54f0add94ae08a2d6f5136769aeac6"},
    {"from_R3G3B2", "R3G3B2", {"-f", "A8R8G8B8"},
     "c356e78732dd9e7945897416758c212b874833829d3e8ea3aa304d8751c80d1b"},
    {"from_A8", "A8", {"-f", "A8R8G8B8"},
     "e68baf931b191b8aa99947860829715404400513b6934c79ea0b3cbb0f50eaa0"},
    {"from_A8R3G3B2", "A8R3G3B2", {"-f", "A8R8G8B8"},
     "68d468a8dfd6cfa5ff04aa7ea0bf02d2a0ecd3b30389976ddd8cf97d58fb8f3f"},
    {"from_X4R4G4B4", "X4R4G4B4", {"-f", "A8R8G8B8"},
     "b4bcbede5369ee198b203806b1361be75f10ec5d2f3718783e336178829abe03"},
    {"from_A8P8", "A8P8", {"-f", "A8R8G8B8"},
     "609bae47e79f7d567868271aaa4489a83ca1b7b8143c86293844570fde80765c"},
    {"from_P8", "P8", {"-f", "A8R8G8B8"},
     "1b78331651ed188b53c0ec49fe629a762d4f96552917daebe5e6ce51c11f9088"},
    {"from_L8", "L8", {"-f", "A8R8G8B8"},
     "a14c166477cda7b1f82699b7b04cea5714c67837825b0b9a4b7aa3913556fa13"},
    {"from_A8L8", "A8L8", {"-f", "A8R8G8B8"},
     "9ce9447951e2a1df2a26b287245e18b26b40e9674ebee350cf317ad6e7a16333"},
    {"from_A4L4", "A4L4", {"-f", "A8R8G8B8"},
     "d7f4c900b4d928dda622da4d1ebfd0ffd70bc9349ed443f05f3e4c26f33e9172"},
    {"from_UYVY", "UYVY", {"-f", "A8R8G8B8"},
     "5e7ffe3e3e33fbab658ed78468d1e2226ffbaa77dc8b7cda5b5502e3f984c2be"},
    {"from_YUY2", "YUY2", {"-f", "A8R8G8B8"},
     "6870dc04a91daced84e4194f7abbc3582684bc14d05397f3cbe97684df905045"},
    {"from_DXT1", "DXT1", {"-f", "A8R8G8B8"},
     "0e1c499e862950b2e567fb01c86a356aa77082182d925a2da7c697a3e56afa44"},
    {"from_DXT2", "DXT2", {"-f", "A8R8G8B8"},
     "a4d1bedc162fb3768b2d6a94497ac053c185ae71fdd0acd2abac694da148f0d7"},
    {"from_DXT3", "DXT3", {"-f", "A8R8G8B8"},
     "a3e3ba0111b03588c9a0c3790e4d23010c00250e33a66468e76dfad5f0b50ca0"},
    {"from_DXT4", "DXT4", {"-f", "A8R8G8B8"},
     "0ef665e40684bc365481b7b96b8b7ae7d777af99da56b6a9fa9bc3eba5b5573d"},
    {"from_DXT5", "DXT5", {"-f", "A8R8G8B8"},
     "31175ce7c857088986f73f783c20b8e86547c4da26faec85ae6d341be951daf5"},
    {"from_A8B8G8R8", "A8B8G8R8", {"-f", "A8R8G8B8"},
     "311696597db4a9464ac692650703a2d36eb276b8803e3971b93fd2e66723970d"},
    {"from_ATI1", "ATI1", {"-f", "A8R8G8B8"},
     "865469f49ed51bdca9977f6ded06f8bbb9523ecba3b6879145e2963179324654"},
    {"from_ATI2", "ATI2", {"-f", "A8R8G8B8"},
     "b8ccf13014d2ea5cda4e4fa250e3ae6be317b86e93d7f0ea51ef4d24681c4d65"},
    {"from_BC7", "BC7", {"-f", "A8R8G8B8"},
     "050e1ed1d297c2aa8edd015077923ece9face137ea9c33f817481818a84bedc4"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, CookGolden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.label); });

}  // namespace
