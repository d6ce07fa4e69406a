// plenvora-tex cook -o x.ktx2 over formats x {mips, cube map, volume} x {raw sRGB, Zstandard
// linear}: the tool reads back every level of every face bit for bit as the DDS twin holds it, and
// ktx-parse (npm, under Debian's node) parses each file into the header, level lengths,
// descriptor and key/value data expected. Also the KTX2 file through info, decode and compare,
// and what cook refuses for KTX2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "api/d3d8.h"
#include "imageio/any_image.h"
#include "imageio/dds_writer.h"
#include "imageio/image_memory.h"
#include "imageio/ktx2_layout.h"
#include "imageio/texture_shape.h"
#include "pixel/format_table.h"
#include "pixel/rgba_doors.h"
#include "tests/support/image_files.h"
#include "tests/support/test_paths.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// The three input shapes InputFor builds. Their order must match kLayoutNames, which CaseName
// indexes with the enum's value.
enum class Layout { kMips, kCube, kVolume };
constexpr const char* kLayoutNames[] = {"Mips", "Cube", "Volume"};

// typeSize and colorModel are compared with ktx-parse's type= and model= fields. A vkSrgb of 0
// marks a format with no sRGB VkFormat, which ExpectedSummary then treats as linear even in raw
// cases.
struct FormatCase {
  const char* name;  // as -f takes it
  std::uint32_t code;
  std::uint32_t vk, vkSrgb;  // the VkFormats the file must carry, linear and sRGB
  std::uint32_t typeSize;
  std::uint32_t colorModel;
};

using Case = std::tuple<FormatCase, Layout, bool /* zstd, with --linear */>;

// Joins format, layout and colour-space variant. For example, DXT1, kCube and false give
// "DXT1CubeRawSrgb".
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  const auto& [format, layout, zstd] = info.param;
  return std::string(format.name) + kLayoutNames[static_cast<int>(layout)] + (zstd ? "ZstdLinear" : "RawSrgb");
}

// An A8R8G8B8 pixel of face (or slice) f at x, y: colour and alpha vary everywhere.
std::uint32_t Pixel(int f, int x, int y) {
  // Each of the four fields depends on the face or the position, so faces and pixels differ. The
  // top term is shifted as a 32-bit value, so only its low eight bits reach the result; for f = 5,
  // y = 7 the sum 430 keeps 174.
  return (static_cast<std::uint32_t>(40 + 50 * f + 20 * y) << 24) | (static_cast<std::uint32_t>(30 * x + 7 * f) << 16) |
         (static_cast<std::uint32_t>(255 - 25 * y) << 8) | static_cast<std::uint32_t>(13 * x * y + f);
}

// A DDS of one level holding a 9 x 6 image, a cube map of 8 x 8 faces or a 4 x 4 x 4 volume.
Bytes InputFor(Layout layout) {
  // 9 x 6 is neither a power of two nor a multiple of 4, so block formats get partial blocks on
  // both edges, and the chain halves unevenly: 9, 4, 2, 1 by 6, 3, 1, 1.
  if (layout == Layout::kMips) return MakeDdsArgb(9, 6, 1, [](int, int x, int y) { return Pixel(0, x, y); });
  const int side = layout == Layout::kCube ? 8 : 4, count = layout == Layout::kCube ? 6 : 4;
  std::vector<Bytes> images;
  Bytes volume;
  // Each face or slice is side * side * 4 bytes. It is kept on its own for a cube and also
  // appended to volume, where the slices lie back to back.
  for (int f = 0; f < count; ++f) {
    Bytes image;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) Put32(image, Pixel(f, x, y));
    volume.insert(volume.end(), image.begin(), image.end());
    images.push_back(std::move(image));
  }
  // The levels are built only after every image has been pushed, so the data pointers taken here
  // belong to buffers that no longer change.
  std::vector<imageio::DdsLevel> levels;
  const auto pitch = static_cast<std::uint32_t>(side * 4);
  // A cube gets one entry per face with slice size 0. A volume gets one entry whose slice size is
  // pitch * side, 16 * 4 = 64 bytes, so the 256 bytes hold 4 slices.
  if (layout == Layout::kCube)
    for (const Bytes& image : images) levels.push_back({image.data(), pitch, 0});
  else
    levels.push_back({volume.data(), pitch, std::uint64_t{pitch} * side});
  imageio::DdsTexture texture{D3DFMT_A8R8G8B8, static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side),
                              levels};
  texture.cube = layout == Layout::kCube;
  texture.depth = layout == Layout::kVolume ? static_cast<std::uint32_t>(count) : 1;
  Bytes file;
  // EXPECT, not ASSERT, because the function returns a value. An empty string means the encode
  // succeeded.
  EXPECT_EQ(imageio::EncodeDds(texture, &file), "");
  return file;
}

// The using line brings TexTool's Run into this public section, and Out is public too. This lets
// the free function ExpectKtxParseFinds drive the fixture through a reference.
class Ktx2Cook : public TexTool, public testing::WithParamInterface<Case> {
 public:
  using TexTool::Run;
  // Cooks the case's input into `output` (.ktx2 or .dds) in the case's format and colour space.
  void CookTo(const std::string& output) {
    const auto& [format, layout, zstd] = GetParam();
    const std::string input = (dir_ / "in.dds").string();
    // The input is written only once per test, so a test's KTX2 and DDS cooks read the same file.
    if (!fs::exists(input)) WriteFileBytes(input, InputFor(layout));
    std::vector<std::string> args = {"cook", input, "-o", output, "-f", format.name, "-q"};
    // --linear applies to both twins so that their formats match. --zstd is added only for .ktx2,
    // because cook refuses it for a .dds output.
    if (zstd) args.insert(args.end(), {"--linear"});
    if (zstd && output.ends_with(".ktx2")) args.insert(args.end(), {"--zstd", "3"});
    const ToolRun run = Run(args);
    // This fails inside a void helper, so callers wrap CookTo in ASSERT_NO_FATAL_FAILURE to stop
    // the test there.
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }
};

// Every face and level the KTX2 file holds is byte for byte the DDS twin's, in the same format.
TEST_P(Ktx2Cook, ReadsBackAsItsDdsTwin) {
  const auto& [format, layout, zstd] = GetParam();
  ASSERT_NO_FATAL_FAILURE(CookTo(Out("out.ktx2")));
  ASSERT_NO_FATAL_FAILURE(CookTo(Out("out.dds")));
  const Bytes ktxBytes = ReadFileBytes(Out("out.ktx2")), ddsBytes = ReadFileBytes(Out("out.dds"));
  imageio::AnyImage ktx, dds;
  // ReadAnyImage reads either container. On failure, base::LastFailure gives the reason.
  ASSERT_EQ(imageio::ReadAnyImage(ktxBytes, &ktx), S_OK) << base::LastFailure().reason;
  ASSERT_EQ(imageio::ReadAnyImage(ddsBytes, &dds), S_OK) << base::LastFailure().reason;
  EXPECT_EQ(ktx.info.format, static_cast<std::int32_t>(format.code));
  EXPECT_EQ(ktx.info.format, dds.info.format);
  EXPECT_EQ(ktx.info.width, dds.info.width);
  EXPECT_EQ(ktx.info.height, dds.info.height);
  EXPECT_EQ(ktx.info.depth, dds.info.depth);
  EXPECT_EQ(ktx.info.mipLevels, dds.info.mipLevels);
  // ASSERT, because the loops below take their face count from ktx.
  ASSERT_EQ(ktx.faces, dds.faces);
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(format.code);
  for (std::uint32_t face = 0; face < ktx.faces; ++face)
    for (std::uint32_t level = 0; level < ktx.info.mipLevels; ++level) {
      const imageio::LoadedImage &a = *ktx.Record(face, level), &b = *dds.Record(face, level);
      // Storage rows of one slice, which for block formats counts rows of blocks, times the
      // level's depth. All slices of a volume are compared as one run of rows.
      const std::uint32_t rows = pixel::StorageRows(row, static_cast<std::uint32_t>(a.bottom)) *
                                 imageio::LevelExtent(ktx.info.depth, level);
      // Only the bytes a row actually holds are compared. Anything past them up to the pitch is
      // left out, since the two readers' pitches may differ.
      const std::uint64_t rowBytes = pixel::StorageRowBytes(row, static_cast<std::uint32_t>(a.right));
      for (std::uint32_t r = 0; r < rows; ++r)
        ASSERT_EQ(Bytes(a.pixels + r * a.pitch, a.pixels + r * a.pitch + rowBytes),
                  Bytes(b.pixels + r * b.pitch, b.pixels + r * b.pitch + rowBytes))
            << "face " << face << " level " << level << " row " << r;
    }
}

// The summary ktx-parse gives of the file, or an empty string (and a failure) when it fails.
std::string KtxParseSummary(const std::string& file) {
  // ktx-parse comes from the project's npm build folder. When it is missing, the failure is
  // non-fatal and the empty result also fails the comparison that follows.
  const std::string module = SourceFolder() + "/build-npm/node_modules/ktx-parse/dist/index.mjs";
  if (!fs::exists(module)) {
    ADD_FAILURE() << "ktx-parse is not installed at " << module << "; ./dev setup installs it";
    return {};
  }
  const std::string script = SourceFolder() + "/tests/tools/ktx_parse_summary.mjs";
  // The paths are single-quoted for the shell. stderr is merged into stdout, so node's error text
  // becomes the summary and shows in the failed comparison.
  const std::string command = "node '" + script + "' '" + module + "' '" + file + "' 2>&1";
  std::string out;
  // If popen fails, out stays empty and the comparison against the expected summary reports it.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Reads until fread returns 0, appending only the n bytes each call filled.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // A non-zero exit status from node is reported along with whatever it printed.
    EXPECT_EQ(pclose(pipe), 0) << out;
  }
  // One trailing newline is dropped because ExpectedSummary ends without one.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// What ktx-parse must find: sizes and level lengths from the case, the descriptor's samples from
// the writer's descriptor (whose words the writer's own tests hold to the reference).
std::string ExpectedSummary(const FormatCase& format, Layout layout, bool zstd, const std::string& writer) {
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(format.code);
  // sRGB only in raw cases whose format has an sRGB VkFormat. Zstandard cases are cooked with
  // --linear.
  const bool srgb = !zstd && format.vkSrgb != 0;
  const std::uint32_t side = layout == Layout::kMips ? 9 : layout == Layout::kCube ? 8 : 4;
  // depth is 0 except for the volume, where it is 4. Wherever a count is needed, std::max turns
  // the 0 into 1.
  const std::uint32_t height = layout == Layout::kMips ? 6 : side, depth = layout == Layout::kVolume ? 4 : 0;
  const std::uint32_t faces = layout == Layout::kCube ? 6 : 1;
  // The full chain: 9 x 6 and 8 x 8 give 4 levels, and 4 x 4 x 4 gives 3.
  const std::uint32_t levels = imageio::FullChainLength(side, height, std::max(depth, 1u));
  std::string lengths;
  for (std::uint32_t level = 0; level < levels; ++level) {
    // One level's bytes are slice bytes at the level's size, times its depth and the face count.
    // For example, A8R8G8B8 cube level 0 is 8 * 8 * 4 * 1 * 6 = 1536.
    const std::uint64_t bytes = *pixel::StorageSliceBytes(row, imageio::LevelExtent(side, level),
                                                         imageio::LevelExtent(height, level)) *
                                imageio::LevelExtent(std::max(depth, 1u), level) * faces;
    // Raw levels list the count twice, as "1536/1536". Zstandard levels list it once, because the
    // compressed size is not predicted here.
    lengths += (level ? "," : "") + std::to_string(bytes) + (zstd ? "" : "/" + std::to_string(bytes));
  }
  // The expected samples come from the writer's own descriptor words, not from a table in this
  // test.
  const std::vector<std::uint32_t> words = imageio::Ktx2Descriptor(row, srgb, false);
  std::string samples;
  // Samples start at word 7 and take four words each. The loop stops when fewer than four words
  // remain. From each sample it prints the low 16 bits, bits 16 to 23 and the top byte of the
  // first word, then the third and fourth words.
  for (std::size_t at = 7; at + 3 < words.size(); at += 4)
    samples += (at > 7 ? "," : "") + std::to_string(words[at] & 0xFFFF) + ":" + std::to_string((words[at] >> 16) & 0xFF) +
               ":" + std::to_string(words[at] >> 24) + ":" + std::to_string(words[at + 2]) + ":" +
               std::to_string(words[at + 3]);
  // Block formats report block width and height minus one, so DXT1's 4 x 4 gives "3,3,0,0". Other
  // formats give "0,0,0,0".
  const bool block = row.storage == pixel::FormatStorage::kBlock;
  // Key/value entries in the order the summary prints them. Orientation has a third letter only
  // for volumes, and luminance rows get a swizzle that depends on whether they carry alpha.
  std::string kv = std::string("KTXorientation=") + (layout == Layout::kVolume ? "rdi" : "rd");
  if (row.formatClass == pixel::kClassLuminance) kv += row.alphaBits ? ",KTXswizzle=rrrg" : ",KTXswizzle=rrr1";
  kv += ",KTXwriter=" + writer;
  // Mirrors the --zstd 3 that CookTo passes for .ktx2 outputs.
  if (zstd) kv += ",KTXwriterScParams=--zstd 3";
  // The summary is compared as one exact string, so field order and spacing must match what
  // ktx_parse_summary.mjs prints.
  return "vk=" + std::to_string(srgb ? format.vkSrgb : format.vk) + " type=" + std::to_string(format.typeSize) +
         " size=" + std::to_string(side) + "x" + std::to_string(height) + "x" + std::to_string(depth) +
         " layers=0 faces=" + std::to_string(faces) + " levels=" + std::to_string(levels) +
         " scheme=" + (zstd ? "2" : "0") + " lengths=" + lengths + " model=" + std::to_string(format.colorModel) +
         " primaries=1 transfer=" + (srgb ? "2" : "1") + " flags=0 block=" +
         (block ? std::to_string(row.block.width - 1) + "," + std::to_string(row.block.height - 1) + ",0,0"
                : "0,0,0,0") +
         " bytes=" + std::to_string(row.block.bytes) + " samples=" + samples + " kv=" + kv;
}

// ktx-parse finds in the cooked file what the case says it holds.
void ExpectKtxParseFinds(Ktx2Cook& test, const Case& c) {
  // GTEST_SKIP in a helper returns only from the helper, though it marks the test skipped. Nothing
  // follows in the callers, so nothing runs after it.
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed: ktx-parse cannot run";
  const auto& [format, layout, zstd] = c;
  ASSERT_NO_FATAL_FAILURE(test.CookTo(test.Out("out.ktx2")));
  // The writer key must hold the tool's --version line without its newline.
  const ToolRun version = test.Run({"--version"});
  std::string writer = version.out;
  if (!writer.empty() && writer.back() == '\n') writer.pop_back();
  EXPECT_EQ(KtxParseSummary(test.Out("out.ktx2")), ExpectedSummary(format, layout, zstd, writer));
}

TEST_P(Ktx2Cook, ParsesInKtxParseAsExpected) { ExpectKtxParseFinds(*this, GetParam()); }

// 14 formats times 3 layouts times 2 colour variants gives 84 cases. Rows with a vkSrgb of 0 stay
// linear even in the raw variant.
INSTANTIATE_TEST_SUITE_P(
    FormatsAndLayouts, Ktx2Cook,
    testing::Combine(testing::Values(FormatCase{"A8R8G8B8", D3DFMT_A8R8G8B8, 44, 50, 1, 1},
                                     FormatCase{"R8G8B8", D3DFMT_R8G8B8, 30, 36, 1, 1},
                                     FormatCase{"A8B8G8R8", pixel::kFormatA8B8G8R8, 37, 43, 1, 1},
                                     FormatCase{"R5G6B5", D3DFMT_R5G6B5, 4, 0, 2, 1},
                                     FormatCase{"A1R5G5B5", D3DFMT_A1R5G5B5, 8, 0, 2, 1},
                                     FormatCase{"A4R4G4B4", D3DFMT_A4R4G4B4, 1000340000, 0, 2, 1},
                                     FormatCase{"L8", D3DFMT_L8, 9, 0, 1, 1},
                                     FormatCase{"A8L8", D3DFMT_A8L8, 16, 0, 1, 1},
                                     FormatCase{"DXT1", D3DFMT_DXT1, 133, 134, 1, 128},
                                     FormatCase{"DXT3", D3DFMT_DXT3, 135, 136, 1, 129},
                                     FormatCase{"DXT5", D3DFMT_DXT5, 137, 138, 1, 130},
                                     FormatCase{"BC4", pixel::kFormatAti1, 139, 0, 1, 131},
                                     FormatCase{"BC5", pixel::kFormatAti2, 141, 0, 1, 132},
                                     FormatCase{"BC7", pixel::kFormatBc7, 145, 146, 1, 134}),
                     testing::Values(Layout::kMips, Layout::kCube, Layout::kVolume), testing::Bool()),
    CaseName);

// ---- ASTC: every block size, read back by the tool and by ktx-parse ----

// ASTC has no DDS twin: the tool's reader gives every level of every face at its size in blocks of
// the row's geometry (partial blocks on the 9 x 6 image's edges at every size), and each decodes.
class Ktx2CookAstc : public Ktx2Cook {};

// These cases are instantiated only with kMips and kCube, so side is 9 x 6 or 8 x 8 and depth is
// always 1.
TEST_P(Ktx2CookAstc, ReadsBackEveryLevelInItsBlocks) {
  const auto& [format, layout, zstd] = GetParam();
  ASSERT_NO_FATAL_FAILURE(CookTo(Out("out.ktx2")));
  const Bytes bytes = ReadFileBytes(Out("out.ktx2"));
  imageio::AnyImage ktx;
  ASSERT_EQ(imageio::ReadAnyImage(bytes, &ktx), S_OK) << base::LastFailure().reason;
  EXPECT_EQ(ktx.info.format, static_cast<std::int32_t>(format.code));
  const std::uint32_t side = layout == Layout::kMips ? 9 : 8, height = layout == Layout::kMips ? 6 : 8;
  EXPECT_EQ(ktx.info.mipLevels, imageio::FullChainLength(side, height, 1));
  EXPECT_EQ(ktx.faces, layout == Layout::kCube ? 6u : 1u);
  // The block size as the name says it, and level 0's bytes in whole 16-byte blocks of that size.
  std::uint32_t blockWidth = 0, blockHeight = 0;
  // Reads the block size from the case name. For example, "ASTC6x5" gives 6 and 5.
  ASSERT_EQ(std::sscanf(format.name, "ASTC%ux%u", &blockWidth, &blockHeight), 2);
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(format.code);
  // Level 0 must take whole 16-byte blocks with partial edges rounded up. 9 x 6 at 6 x 5 gives 2 *
  // 2 * 16 = 64 bytes, and at 12 x 12 it gives 16.
  EXPECT_EQ(pixel::StorageRowBytes(row, side) * pixel::StorageRows(row, height),
            (side + blockWidth - 1) / blockWidth * ((height + blockHeight - 1) / blockHeight) * 16);
  for (std::uint32_t face = 0; face < ktx.faces; ++face)
    for (std::uint32_t level = 0; level < ktx.info.mipLevels; ++level) {
      const imageio::LoadedImage& record = *ktx.Record(face, level);
      // Each record keeps the level's pixel size, not its size rounded to blocks. Level 2 of 9 x 6
      // is 2 x 1.
      EXPECT_EQ(record.right, static_cast<std::int32_t>(imageio::LevelExtent(side, level)));
      EXPECT_EQ(record.bottom, static_cast<std::int32_t>(imageio::LevelExtent(height, level)));
      Bytes rgba(std::size_t(record.right) * record.bottom * 4);
      // Each face and level must decode to RGBA8 without error. An empty string means success.
      EXPECT_EQ(pixel::DecodeToRgba8(ktx.Box(face, level), rgba.data(), std::size_t(record.right) * 4), "")
          << "face " << face << " level " << level;
    }
}

TEST_P(Ktx2CookAstc, ParsesInKtxParseAsExpected) { ExpectKtxParseFinds(*this, GetParam()); }

// 14 block sizes times 2 layouts times 2 colour variants gives 56 cases.
INSTANTIATE_TEST_SUITE_P(
    BlockSizes, Ktx2CookAstc,
    testing::Combine(testing::Values(FormatCase{"ASTC4x4", pixel::AstcFormatCode(4, 4), 157, 158, 1, 162},
                                     FormatCase{"ASTC5x4", pixel::AstcFormatCode(5, 4), 159, 160, 1, 162},
                                     FormatCase{"ASTC5x5", pixel::AstcFormatCode(5, 5), 161, 162, 1, 162},
                                     FormatCase{"ASTC6x5", pixel::AstcFormatCode(6, 5), 163, 164, 1, 162},
                                     FormatCase{"ASTC6x6", pixel::AstcFormatCode(6, 6), 165, 166, 1, 162},
                                     FormatCase{"ASTC8x5", pixel::AstcFormatCode(8, 5), 167, 168, 1, 162},
                                     FormatCase{"ASTC8x6", pixel::AstcFormatCode(8, 6), 169, 170, 1, 162},
                                     FormatCase{"ASTC8x8", pixel::AstcFormatCode(8, 8), 171, 172, 1, 162},
                                     FormatCase{"ASTC10x5", pixel::AstcFormatCode(10, 5), 173, 174, 1, 162},
                                     FormatCase{"ASTC10x6", pixel::AstcFormatCode(10, 6), 175, 176, 1, 162},
                                     FormatCase{"ASTC10x8", pixel::AstcFormatCode(10, 8), 177, 178, 1, 162},
                                     FormatCase{"ASTC10x10", pixel::AstcFormatCode(10, 10), 179, 180, 1, 162},
                                     FormatCase{"ASTC12x10", pixel::AstcFormatCode(12, 10), 181, 182, 1, 162},
                                     FormatCase{"ASTC12x12", pixel::AstcFormatCode(12, 12), 183, 184, 1, 162}),
                     testing::Values(Layout::kMips, Layout::kCube), testing::Bool()),
    CaseName);

// ---- texture arrays ----

class Ktx2Tool : public TexTool {
 protected:
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }
  // A 9 x 6 DXT5 texture in premultiplied sRGB as .ktx2 (Zstandard) and as its DX10 .dds twin.
  void CookTwins() {
    WriteFileBytes(Out("in.dds"), InputFor(Layout::kMips));
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"-o", Out("t.ktx2"), "--zstd", "19"}, {"-o", Out("t.dds"), "--dds", "dx10"}}) {
      std::vector<std::string> args = {"cook", Out("in.dds"), "-f", "BC3", "--premultiply", "-q"};
      args.insert(args.end(), extra.begin(), extra.end());
      const ToolRun run = Run(args);
      ASSERT_EQ(run.status, 0) << run.err;
    }
  }
};


// The stored bytes of every level of every record of a file, surface by surface.
std::vector<Bytes> StoredLevels(const std::string& path, std::uint32_t expectedLayers) {
  const Bytes file = ReadFileBytes(path);
  imageio::AnyImage image;
  // The layer count is 0 for a texture that is not an array, as in the single-layer cooks.
  EXPECT_EQ(imageio::ReadAnyImage(file, &image), S_OK) << path << ": " << base::LastFailure().reason;
  EXPECT_EQ(image.layers, expectedLayers) << path;
  std::vector<Bytes> levels;
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(static_cast<std::uint32_t>(image.info.format));
  // Buffers come out record by record, in face-major order. ArraysHoldEachLayerAsItsImageAlone
  // expects 12 of them from a three-layer, four-level array.
  for (std::uint32_t surface = 0; surface < image.faces; ++surface)
    for (std::uint32_t level = 0; level < image.info.mipLevels; ++level) {
      const imageio::LoadedImage& record = *image.Record(surface, level);
      Bytes bytes;
      // Copies storage rows one at a time over their meaningful bytes only, so pitch padding never
      // enters the comparison.
      for (std::uint32_t r = 0; r < pixel::StorageRows(row, static_cast<std::uint32_t>(record.bottom)); ++r)
        bytes.insert(bytes.end(), record.pixels + r * record.pitch,
                     record.pixels + r * record.pitch + pixel::StorageRowBytes(row, static_cast<std::uint32_t>(record.right)));
      levels.push_back(std::move(bytes));
    }
  return levels;
}

// cook --array: three images become the layers of one DDS (DX10 array size 3) and one KTX2 (layer
// count 3), each layer what cooking its image alone gives; info, decode --layer and ktx-parse see
// the layers; a cooked array cooks again into an array.
TEST_F(Ktx2Tool, ArraysHoldEachLayerAsItsImageAlone) {
  std::vector<std::string> images;
  for (int layer = 0; layer < 3; ++layer) {
    images.push_back(Out("layer" + std::to_string(layer) + ".dds"));
    // Each layer gets a different f, so a layer written in the wrong place would show.
    WriteFileBytes(images.back(), MakeDdsArgb(12, 8, 1, [layer](int, int x, int y) { return Pixel(layer, x, y); }));
  }
  for (const char* output : {"a.dds", "a.ktx2"}) {
    std::vector<std::string> args = {"cook", "--array", images[0], images[1], images[2], "-o", Out(output), "-f", "BC1"};
    if (std::string(output).ends_with(".ktx2")) args.insert(args.end(), {"--zstd", "5"});
    const ToolRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "cooked 1 texture array from 3 file(s)\n");
  }
  std::vector<Bytes> alone;
  for (const std::string& image : images) {
    // Each image is cooked alone into the same alone.dds, which is overwritten each time. Its
    // levels are appended layer after layer, matching the array's record order.
    ASSERT_EQ(Run({"cook", image, "-o", Out("alone.dds"), "-f", "BC1", "-q"}).status, 0);
    for (Bytes& level : StoredLevels(Out("alone.dds"), 0)) alone.push_back(std::move(level));
  }
  // The 12 x 8 chain runs 12, 6, 3, 1 by 8, 4, 2, 1, so there are four levels for each of the
  // three layers.
  ASSERT_EQ(alone.size(), 3u * 4u);  // 12 x 8: four levels
  EXPECT_EQ(StoredLevels(Out("a.dds"), 3), alone);
  EXPECT_EQ(StoredLevels(Out("a.ktx2"), 3), alone);
  const Bytes dds = ReadFileBytes(Out("a.dds"));
  EXPECT_EQ(imageio::ReadLE32(dds.data() + 140), 3u) << "DX10 array size";

  EXPECT_EQ(Run({"info", Out("a.dds"), "--format", "text"}).out, Out("a.dds") + ": 12 x 8, 4 levels, array of 3 layers, DXT1\n");
  EXPECT_NE(Run({"info", Out("a.ktx2")}).out.find("\"faces\":1,\"layers\":3,\"vkFormat\":134"), std::string::npos);
  ASSERT_EQ(Run({"decode", Out("a.ktx2"), Out("layer2.png"), "--layer", "2"}).status, 0);
  ASSERT_EQ(Run({"decode", Out("alone.dds"), Out("alone2.png")}).status, 0);
  // alone.dds was last cooked from layer 2's image, so its decode is the picture layer 2 must
  // give.
  EXPECT_EQ(ReadFileBytes(Out("layer2.png")), ReadFileBytes(Out("alone2.png")));
  // Layers are numbered 0 to 2, so asking for layer 3 must be refused with this message.
  const ToolRun noLayer = Run({"decode", Out("a.dds"), Out("x.png"), "--layer", "3"});
  EXPECT_EQ(noLayer.err, Out("a.dds") + ": there is no layer 3: the image has 3 layer(s)\n");

  if (std::system("command -v node >/dev/null 2>&1") == 0) {
    EXPECT_NE(KtxParseSummary(Out("a.ktx2")).find(" layers=3 faces=1 levels=4 scheme=2"), std::string::npos);
  }
  // Cooking the array again must keep all three layers, 3 * 4 = 12 records.
  ASSERT_EQ(Run({"cook", Out("a.ktx2"), "-o", Out("again.dds"), "-f", "BC1", "-q"}).status, 0);
  EXPECT_EQ(StoredLevels(Out("again.dds"), 3).size(), 12u);
}

TEST_F(Ktx2Tool, ArraysRefuseWhatTheyCannotHold) {
  WriteFileBytes(Out("a.dds"), MakeDdsArgb(8, 8, 1, [](int, int x, int y) { return Pixel(0, x, y); }));
  WriteFileBytes(Out("b.dds"), MakeDdsArgb(8, 4, 1, [](int, int x, int y) { return Pixel(1, x, y); }));
  struct Refusal {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // A size mismatch between layers exits with status 1. The three misuses of the options exit with
  // status 2.
  for (const Refusal& r :
       {Refusal{{"--array", Out("a.dds"), Out("b.dds"), "-o", Out("x.dds")}, 1,
                "plenvora-tex cook: --array: layer 1 (" + Out("b.dds") + ") is 8 x 4, layer 0 (" + Out("a.dds") +
                    ") 8 x 8; the layers are one size [bad data]\n"},
        Refusal{{"--array", Out("a.dds"), "-o", Out("x.png")}, 2,
                "plenvora-tex cook: --array writes a texture array, which only a .dds or .ktx2 holds\n"},
        Refusal{{"--array", "-o", Out("x.dds")}, 2, "plenvora-tex cook: --array takes the layers' images, at least one\n"},
        Refusal{{"--array", "--cube", Out("a.dds"), "-o", Out("x.dds")}, 2,
                "plenvora-tex cook: --cube and --array exclude each other\n"}}) {
    std::vector<std::string> args = {"cook"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, r.status) << r.err;
    EXPECT_EQ(run.err, r.err);
    // No refused run may leave an output file behind.
    EXPECT_FALSE(fs::exists(Out("x.dds")) || fs::exists(Out("x.png")));
  }
}

// ---- the KTX2 file through info, decode and compare; refusals ----


TEST_F(Ktx2Tool, InfoNamesVkFormatSupercompressionAndColourSpace) {
  ASSERT_NO_FATAL_FAILURE(CookTwins());
  const ToolRun run = Run({"info", Out("t.ktx2")});
  ASSERT_EQ(run.status, 0) << run.err;
  // A premultiplied BC3 is named DXT4. Its vkFormat is the sRGB one that the format cases list for
  // DXT5.
  EXPECT_EQ(run.out, "{\"file\":\"" + Out("t.ktx2") +
                         "\",\"width\":9,\"height\":6,\"depth\":1,\"mipLevels\":4,\"format\":\"DXT4\",\"faces\":1,"
                         "\"vkFormat\":138,\"supercompression\":\"zstd\",\"colorSpace\":\"srgb\",\"premultiplied\":true}\n");
  const ToolRun text = Run({"info", "--format", "text", Out("t.ktx2")});
  EXPECT_EQ(text.out, Out("t.ktx2") + ": 9 x 6, 4 levels, DXT4; KTX2 vkFormat 138, zstd, sRGB, premultiplied alpha\n");
}

// Every level decodes to the same PNG as the DDS twin's, and compare finds them equal.
TEST_F(Ktx2Tool, DecodesAndComparesLikeItsDdsTwin) {
  ASSERT_NO_FATAL_FAILURE(CookTwins());
  // Each level must decode to a byte-identical PNG from both containers.
  for (const std::string level : {"0", "1", "3"}) {
    const ToolRun a = Run({"decode", Out("t.ktx2"), Out("k.png"), "--level", level});
    const ToolRun b = Run({"decode", Out("t.dds"), Out("d.png"), "--level", level});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(ReadFileBytes(Out("k.png")), ReadFileBytes(Out("d.png"))) << "level " << level;
  }
  const ToolRun compare = Run({"compare", Out("t.ktx2"), Out("t.dds")});
  ASSERT_EQ(compare.status, 0) << compare.err;
  // compare must report no difference in any channel between the two files.
  EXPECT_NE(compare.out.find("\"maxDiff\":{\"r\":0,\"g\":0,\"b\":0,\"a\":0}"), std::string::npos) << compare.out;
}

// A KTX2 input is cooked again like any other: the same texture out as from the DDS twin.
TEST_F(Ktx2Tool, CooksAKtx2InputAsItsDdsTwin) {
  ASSERT_NO_FATAL_FAILURE(CookTwins());
  for (const char* in : {"t.ktx2", "t.dds"}) {
    const ToolRun run = Run({"cook", Out(in), "-o", Out(std::string(in) + ".again.dds"), "-f", "A8R8G8B8", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  // Both re-cooked files are compared whole, headers included, not only their pixels.
  EXPECT_EQ(ReadFileBytes(Out("t.ktx2.again.dds")), ReadFileBytes(Out("t.dds.again.dds")));
}

// --to ktx2 names the kind of folder and standard output files: the same bytes as -o x.ktx2.
TEST_F(Ktx2Tool, WritesKtx2IntoFoldersAndToStandardOutput) {
  WriteFileBytes(Out("a.dds"), InputFor(Layout::kMips));
  WriteFileBytes(Out("b.dds"), InputFor(Layout::kCube));
  const std::vector<std::string> format = {"-f", "BC1", "--zstd", "5", "-q"};
  // Appends the shared BC1, Zstandard level 5 options to each run. Failures do not stop the test,
  // so all three outputs are still checked.
  const auto cook = [&](std::vector<std::string> args, const RunWith& with = {}) {
    args.insert(args.end(), format.begin(), format.end());
    const ToolRun run = Run(args, with);
    EXPECT_EQ(run.status, 0) << run.err;
  };
  cook({"cook", Out("a.dds"), "-o", Out("a.ktx2")});
  cook({"cook", Out("a.dds"), Out("b.dds"), "-o", Out("textures/"), "--to", "ktx2"});
  // With -o -, the file goes to standard output. The RunWith argument collects that output in
  // stdout.ktx2, which must match the single-file result.
  cook({"cook", Out("a.dds"), "-o", "-", "--to", "ktx2"}, {"", Out("stdout.ktx2")});
  const Bytes single = ReadFileBytes(Out("a.ktx2"));
  ASSERT_FALSE(single.empty());
  // Written into a folder, each file keeps its input's name with the .ktx2 extension.
  EXPECT_EQ(ReadFileBytes(Out("textures/a.ktx2")), single);
  EXPECT_EQ(ReadFileBytes(Out("stdout.ktx2")), single);
  const ToolRun info = Run({"info", Out("textures/b.ktx2")});
  // The cube input keeps its six faces. Without --linear, BC1 is written with the sRGB vkFormat
  // that the format cases list for DXT1.
  EXPECT_NE(info.out.find("\"faces\":6,\"vkFormat\":134,\"supercompression\":\"zstd\""), std::string::npos)
      << info.out << info.err;
}

// The arguments of a run that must be refused, and the text its stderr must contain.
struct RefusedRun {
  const char* name;
  std::vector<std::string> args;  // IN stands for the input, OUT/ for the folder
  const char* message;
};

class Ktx2Refusals : public Ktx2Tool, public testing::WithParamInterface<RefusedRun> {};

TEST_P(Ktx2Refusals, SayWhyAndWriteNothing) {
  WriteFileBytes(Out("in.dds"), InputFor(Layout::kMips));
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args)
    args.push_back(arg == "IN" ? Out("in.dds") : arg.starts_with("OUT/") ? Out(arg.substr(4)) : arg);
  const ToolRun run = Run(args);
  EXPECT_NE(run.status, 0);
  // The message only has to appear somewhere in stderr, not match it exactly.
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // Besides the input, only entries whose names begin with "std" may remain. Any partial output
  // file or created folder fails the test.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_TRUE(entry.path().filename() == "in.dds" || entry.path().filename().string().starts_with("std"))
        << entry.path();
}

// Formats with no VkFormat, out-of-range Zstandard levels, options meant for other outputs, and
// commands that cannot write .ktx2.
INSTANTIATE_TEST_SUITE_P(
    Runs, Ktx2Refusals,
    testing::Values(
        RefusedRun{"PaddedFormat", {"cook", "IN", "-o", "OUT/x.ktx2", "-f", "X8R8G8B8"},
                   "X8R8G8B8 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is R8G8B8"},
        RefusedRun{"R3G3B2ToStandardOutput", {"cook", "IN", "-o", "-", "--to", "ktx2", "-f", "R3G3B2"},
                   "R3G3B2 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is R5G6B5"},
        RefusedRun{"A4L4IntoAFolder", {"cook", "IN", "-o", "OUT/textures/", "--to", "ktx2", "-f", "A4L4"},
                   "A4L4 has no VkFormat, so KTX2 cannot hold it; the nearest format with one is A4R4G4B4"},
        RefusedRun{"ZstdLevelZero", {"cook", "IN", "-o", "OUT/x.ktx2", "--zstd", "0"},
                   "--zstd takes a level from 1 to 22, not 0"},
        RefusedRun{"ZstdLevel23", {"cook", "IN", "-o", "OUT/x.ktx2", "--zstd", "23"},
                   "--zstd takes a level from 1 to 22, not 23"},
        RefusedRun{"ZstdForADds", {"cook", "IN", "-o", "OUT/x.dds", "--zstd", "3"},
                   "--zstd supercompresses a .ktx2 output; .dds and .png have no Zstandard"},
        RefusedRun{"DdsHeaderForAKtx2", {"cook", "IN", "-o", "OUT/x.ktx2", "--dds", "dx10"},
                   "--dds sets the header of a .dds output, not of a .png or .ktx2"},
        RefusedRun{"ConvertToKtx2", {"convert", "IN", "-o", "OUT/x.ktx2"},
                   "convert writes .dds or .png as the loader makes them; plenvora-tex cook writes .ktx2"},
        RefusedRun{"DecodeToKtx2", {"decode", "IN", "OUT/x.ktx2"},
                   "decode writes one level as .png or .dds; plenvora-tex cook writes .ktx2"}),
    [](const testing::TestParamInfo<RefusedRun>& info) { return std::string(info.param.name); });

}  // namespace
