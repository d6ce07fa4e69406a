// Every format of the table, written as DDS by this project, reads back with info and decode
// through the tool's own DDS reader: convert's DDS decoded by `decode` shows the pixels convert's
// PNG of the same level shows. The bump formats, which convert does not make from colour images,
// are written by the DDS writer itself; info reads them and decode says they hold no colours.
// Cube maps, volumes, DX10 headers and the pipeline's rows (A8B8G8R8, BC4, BC5, BC7) come from the
// DDS writer too, with distinct bytes in every face and level.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "imageio/dds_writer.h"
#include "imageio/loaded_image.h"
#include "pixel/format_names.h"
#include "pixel/format_table.h"
#include "tests/support/image_bytes.h"
#include "tests/support/image_files.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// The side of every image in the format-table cases. Halving it kLevels - 1 times ends at the 1 x
// 1 level, which the last decode must show as a single pixel.
constexpr std::uint32_t kSide = 8;
// InfoLine expects this count as mipLevels for every row, including the bump rows that the writer
// makes directly.
constexpr std::uint32_t kLevels = 4;  // 8, 4, 2, 1

// A PNG file's pixels as 0xAARRGGBB (0xFF alpha when the file has none).
std::vector<std::uint32_t> PngPixels(const std::string& path) {
  const Bytes png = ReadFileBytes(path);
  imageio::LoadedImage image;
  // This uses EXPECT, not ASSERT, because gtest's fatal assertions only compile in void functions.
  // The path is streamed so that a failure names which PNG did not load.
  EXPECT_EQ(image.ReadImage(png.data(), static_cast<std::uint32_t>(png.size()), nullptr), S_OK) << path;
  // Bytes per pixel come from the format table: a 24-bit format steps 3 bytes and a 32-bit one
  // steps 4. Channels are then read in memory order as blue, green, red and, for A8R8G8B8 only,
  // alpha.
  const std::uint32_t bytes = pixel::LookupFormat(static_cast<std::uint32_t>(image.format)).bitsPerPixel / 8;
  const bool alpha = image.format == D3DFMT_A8R8G8B8;
  std::vector<std::uint32_t> pixels;
  for (std::int32_t y = 0; y < image.bottom; ++y)
    for (std::int32_t x = 0; x < image.right; ++x) {
      // Rows are addressed through pitch, not width times bytes, so any padding at a row's end is
      // skipped.
      const std::uint8_t* p = image.pixels + static_cast<std::size_t>(y) * image.pitch + std::size_t{bytes} * x;
      // For example, A8R8G8B8 bytes 0x10, 0x20, 0x30, 0x40 pack to 0x40302010. The same first
      // three bytes in a format without alpha give 0xFF302010.
      pixels.push_back((alpha ? std::uint32_t{p[3]} << 24 : 0xFF000000u) | p[2] << 16 | p[1] << 8 | p[0]);
    }
  return pixels;
}

// Forces every alpha byte to 0xFF so that formats with no alpha bits are compared on colour alone.
// The vector is taken by value, so the caller's copy is left as it was.
std::vector<std::uint32_t> WithoutAlpha(std::vector<std::uint32_t> pixels) {
  for (std::uint32_t& pixel : pixels) pixel |= 0xFF000000u;
  return pixels;
}

// Builds the exact one-line JSON that info must print. Width and height are always kSide, and
// depth and faces are 1. For example, file "x.dds", format "DXT1" and 4 levels give
// {"file":"x.dds","width":8,"height":8,"depth":1,"mipLevels":4,"format":"DXT1","faces":1} and a
// newline. The output is compared as a whole string, so a change in key order or spacing fails.
std::string InfoLine(const std::string& file, std::string_view format, std::uint32_t levels) {
  return "{\"file\":\"" + file + "\",\"width\":" + std::to_string(kSide) + ",\"height\":" + std::to_string(kSide) +
         ",\"depth\":1,\"mipLevels\":" + std::to_string(levels) + ",\"format\":\"" + std::string(format) +
         "\",\"faces\":1}\n";
}

// The parameter is one row of the format table. TexTool supplies the scratch folder dir_ and Run.
class DdsRoundTrip : public TexTool, public testing::WithParamInterface<pixel::FormatDesc> {};

TEST_P(DdsRoundTrip, InfoAndDecodeReadWhatWasWritten) {
  const pixel::FormatDesc& row = GetParam();
  const std::string dds = (dir_ / "out.dds").string();
  if (row.formatClass == pixel::kClassBump) {
    // Pseudo-random level bytes through the DDS writer.
    Bytes bytes(4096);
    // Byte i is (i * 37 + 11) mod 256, so the first bytes are 11, 48 and 85. Every level below
    // points at the start of this one buffer, so it only has to cover level 0.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::vector<imageio::DdsLevel> levels;
    for (std::uint32_t i = 0; i < kLevels; ++i)
      levels.push_back({bytes.data(), static_cast<std::uint32_t>(pixel::StorageRowBytes(row.code, kSide >> i))});
    // An empty string back means the writer accepted the texture. Any other string is its message,
    // which the assertion shows.
    ASSERT_EQ(imageio::WriteDds(dds, {row.code, kSide, kSide, levels, nullptr}), "");
  } else {
    // Colour and alpha changing across the image, so every channel and pixel matters.
    const std::string input = (dir_ / "in.bmp").string();
    WriteFileBytes(
        input, MakeBmp32(kSide, kSide, [](int x, int y) {
          // Packs x * 32, y * 32, x * 16 + y * 8 and 255 - x * 20 from the top byte down. For x
          // and y in 0..7, each stays within 0..255, so no term spills into its neighbour. For
          // example, x = 1 and y = 2 give 0x204020EB.
          return static_cast<std::uint32_t>((x * 32) << 24 | (y * 32) << 16 | (x * 16 + y * 8) << 8 | (255 - x * 20));
        }));
    // Writes the row's format as DDS straight from the BMP. This is the file that info and decode
    // read afterwards.
    const ToolRun convert = Run({"convert", input, "-o", dds, "-f", std::string(row.name), "-q"});
    ASSERT_EQ(convert.status, 0) << convert.err;
    // Checks level 0, the full 8 x 8, and level 2, at 2 x 2. Level 3 is checked after info.
    for (const std::uint32_t level : {0u, 2u}) {
      const std::string shown = (dir_ / ("shown" + std::to_string(level) + ".png")).string();
      const std::string decoded = (dir_ / ("decoded" + std::to_string(level) + ".png")).string();
      // convert with --level writes a PNG of that level of the same conversion. This PNG is the
      // reference picture that decode's reading of the DDS must match.
      ASSERT_EQ(
          Run({"convert", input, "-o", shown, "-f", std::string(row.name), "--level", std::to_string(level)}).status,
          0);
      const ToolRun decode = Run({"decode", dds, decoded, "--level", std::to_string(level)});
      ASSERT_EQ(decode.status, 0) << decode.err;
      const std::vector<std::uint32_t> expected = PngPixels(shown), got = PngPixels(decoded);
      // Only when the row has no alpha bits is the decoded alpha forced to 0xFF before comparing.
      // The expected pixels keep whatever PngPixels gave them.
      EXPECT_EQ(row.alphaBits != 0 ? got : WithoutAlpha(got), expected) << "level " << level;
    }
  }
  // info is checked for every row, bump and colour alike, against the full chain of kLevels
  // levels.
  const ToolRun info = Run({"info", dds});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out, InfoLine(dds, row.name, kLevels));
  const std::string last = (dir_ / "last.png").string();
  // Level 3 is the 1 x 1 end of the chain.
  const ToolRun decodeLast = Run({"decode", dds, last, "--level", "3"});
  if (row.formatClass == pixel::kClassBump) {
    // A bump row must fail with status 1 and exactly this message. The return skips the pixel
    // check, which would have no picture to read.
    EXPECT_EQ(decodeLast.status, 1);
    EXPECT_EQ(decodeLast.err, dds + ": " + std::string(row.name) +
                                  " holds bump vectors, not colours, so it has no picture to show [unsupported]\n");
    return;
  }
  ASSERT_EQ(decodeLast.status, 0) << decodeLast.err;
  // At 1 x 1 the PNG holds exactly one pixel.
  EXPECT_EQ(PngPixels(last).size(), 1u);
}

// Runs once per legacy format row, and each row's name becomes the test's name. gtest accepts such
// a name only if it is unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryFormat, DdsRoundTrip,
                         testing::ValuesIn(pixel::LegacyFormats().begin(), pixel::LegacyFormats().end()),
                         [](const testing::TestParamInfo<pixel::FormatDesc>& info) {
                           return std::string(info.param.name);
                         });

// ---- Layouts and headers the DDS writer makes: cube maps, volumes, DX10, the pipeline's rows ----

constexpr std::uint32_t kLayoutSide = 8, kLayoutLevels = 2;

// One writer case. depth is 1 for flat textures and 4 for volumes, cube asks for six faces, and
// header picks the legacy or DX10 header. infoFormat can differ from format: a premultiplied DXT5
// is named DXT4.
struct LayoutCase {
  const char* name;
  std::uint32_t format;
  std::uint32_t depth;
  bool cube;
  imageio::DdsHeader header;
  bool premultiplied;
  const char* infoFormat;  // the name info gives
};

// Distinct bytes for every face, level and slice, so a record pointing at the wrong place shows.
std::vector<Bytes> LayerBytes(const LayoutCase& c) {
  // Buffers are pushed face by face, and level by level within a face. The buffer for a face and
  // level therefore sits at face * kLayoutLevels + level, and the test body and its final decode
  // check both rely on that.
  std::vector<Bytes> layers;
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(c.format);
  for (std::uint32_t face = 0; face < (c.cube ? 6u : 1u); ++face)
    for (std::uint32_t level = 0; level < kLayoutLevels; ++level) {
      // Depth halves with each level but never drops below 1. A volume of 4 slices has 4 at level
      // 0 and 2 at level 1, with sides 8 and 4.
      const std::uint32_t side = kLayoutSide >> level, depth = std::max(c.depth >> level, 1u);
      // One slice's storage size times the slice count. For example, an 8 x 8 A8R8G8B8 level 0
      // slice is 256 bytes, so a 4-slice volume needs 1024.
      Bytes bytes(*pixel::StorageSliceBytes(row, side, side) * depth);
      for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + face * 29 + level * 7 + (i >> 8) * 3);
      layers.push_back(std::move(bytes));
    }
  return layers;
}

// What decode must show for the layer's slice 0, as 0xAARRGGBB.
std::vector<std::uint32_t> ExpectedPixels(std::uint32_t format, const Bytes& layer, std::uint32_t side) {
  // Only slice 0 is converted, because rgba is sized for one side x side slice.
  Bytes rgba(std::size_t{side} * side * 4);
  if (format == D3DFMT_A8R8G8B8) {
    // A8R8G8B8 stores blue, green, red and alpha in memory, so the first and third bytes swap to
    // give R, G, B, A.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
      rgba[i] = layer[i + 2], rgba[i + 1] = layer[i + 1], rgba[i + 2] = layer[i], rgba[i + 3] = layer[i + 3];
  } else if (format == pixel::kFormatA8B8G8R8) {
    // A8B8G8R8 bytes are already in R, G, B, A order, so the first slice is copied as it is.
    std::copy(layer.begin(), layer.begin() + static_cast<std::ptrdiff_t>(rgba.size()), rgba.begin());
  } else {
    // Every other case is one of the BCn rows. bcn::DecodeImage decodes one slice with the
    // bcn::Format from the row's bcn entry, into rgba with a pitch of side * 4.
    const bcn::Format bc = pixel::FindAnyFormat(format)->bcn->opaque;
    EXPECT_EQ(bcn::DecodeImage(layer.data(), bcn::EncodedBytes(bc, side, side), bc, side, side, rgba.data(), side * 4),
              "");
  }
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    pixels.push_back(std::uint32_t{rgba[i + 3]} << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
  return pixels;
}

class DdsLayouts : public TexTool, public testing::WithParamInterface<LayoutCase> {};

TEST_P(DdsLayouts, InfoAndDecodeFindEveryFaceAndLevel) {
  const LayoutCase& c = GetParam();
  const std::vector<Bytes> layers = LayerBytes(c);
  const pixel::FormatDesc& row = *pixel::FindAnyFormat(c.format);
  std::vector<imageio::DdsLevel> levels;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // Since layers are face-major, i % kLayoutLevels is the level. Index 3 of a cube is face 1,
    // level 1, with side 4.
    const std::uint32_t side = kLayoutSide >> (i % kLayoutLevels);
    // Row pitch and slice size are both given, so the writer can step through a volume's slices.
    levels.push_back({layers[i].data(), static_cast<std::uint32_t>(pixel::StorageRowBytes(row, side)),
                      *pixel::StorageSliceBytes(row, side, side)});
  }
  // nullptr fills the same place as in the bump branch of DdsRoundTrip.
  imageio::DdsTexture texture{c.format, kLayoutSide, kLayoutSide, levels, nullptr, c.depth, c.cube, c.header};
  texture.premultiplied = c.premultiplied;
  const std::string dds = (dir_ / "layout.dds").string();
  ASSERT_EQ(imageio::WriteDds(dds, texture), "");

  const ToolRun info = Run({"info", dds});
  ASSERT_EQ(info.status, 0) << info.err;
  // Depth and faces follow the case and mipLevels is always 2. The format name is infoFormat, so
  // the premultiplied case expects DXT4 although DXT5 was written.
  EXPECT_EQ(info.out, "{\"file\":\"" + dds + "\",\"width\":8,\"height\":8,\"depth\":" + std::to_string(c.depth) +
                          ",\"mipLevels\":2,\"format\":\"" + c.infoFormat + "\",\"faces\":" + (c.cube ? "6" : "1") +
                          "}\n");
  if (c.premultiplied) return;  // DXT4 decodes as DXT5 does: the name is the point here
  // The last face and last level are checked. The reader can only find them by stepping over every
  // earlier face, level and slice.
  const std::uint32_t lastFace = c.cube ? 5 : 0;
  const std::string png = (dir_ / "face.png").string();
  const ToolRun decode =
      Run({"decode", dds, png, "--face", std::to_string(lastFace), "--level", std::to_string(kLayoutLevels - 1)});
  ASSERT_EQ(decode.status, 0) << decode.err;
  EXPECT_EQ(PngPixels(png),
            ExpectedPixels(c.format, layers[lastFace * kLayoutLevels + kLayoutLevels - 1], kLayoutSide / 2));
}

using enum imageio::DdsHeader;

// Covers flat, cube and volume layouts under both headers, plus the rows the pipeline adds. Each
// name must be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Cases, DdsLayouts,
                         testing::Values(LayoutCase{"Plain", D3DFMT_A8R8G8B8, 1, false, kLegacy, false, "A8R8G8B8"},
                                         LayoutCase{"CubeMap", D3DFMT_A8R8G8B8, 1, true, kLegacy, false, "A8R8G8B8"},
                                         LayoutCase{"Volume", D3DFMT_A8R8G8B8, 4, false, kLegacy, false, "A8R8G8B8"},
                                         LayoutCase{"Dx10", D3DFMT_A8R8G8B8, 1, false, kDx10, false, "A8R8G8B8"},
                                         LayoutCase{"Dx10CubeMap", D3DFMT_A8R8G8B8, 1, true, kDx10, false, "A8R8G8B8"},
                                         LayoutCase{"Dx10Volume", D3DFMT_A8R8G8B8, 4, false, kDx10, false, "A8R8G8B8"},
                                         LayoutCase{"Dx10Premultiplied", D3DFMT_DXT5, 1, false, kDx10, true, "DXT4"},
                                         LayoutCase{"A8B8G8R8", pixel::kFormatA8B8G8R8, 1, false, kLegacy, false,
                                                    "A8B8G8R8"},
                                         LayoutCase{"Bc4", pixel::kFormatAti1, 1, false, kLegacy, false, "ATI1"},
                                         LayoutCase{"Bc5", pixel::kFormatAti2, 1, false, kLegacy, false, "ATI2"},
                                         LayoutCase{"Bc4Dx10", pixel::kFormatAti1, 1, false, kDx10, false, "ATI1"},
                                         LayoutCase{"Bc5CubeMap", pixel::kFormatAti2, 1, true, kDx10, false, "ATI2"},
                                         // The legacy header cannot name BC7: it is written with DX10 all the same.
                                         LayoutCase{"Bc7", pixel::kFormatBc7, 1, false, kLegacy, false, "BC7"},
                                         LayoutCase{"Bc7CubeMap", pixel::kFormatBc7, 1, true, kDx10, false, "BC7"},
                                         LayoutCase{"Bc7Volume", pixel::kFormatBc7, 4, false, kLegacy, false, "BC7"}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
