// DXT output checked against an independent decoder: blocks written by our conversion pipeline
// go into a DDS file, Pillow decodes it, and its pixels must equal our own block decoder's.
// Endpoint colours and all alpha values must agree exactly. The colours interpolated between the
// endpoints may differ by one step: ours round ((2 p0 + p1 + 1) / 3), Pillow truncates.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/d3d8.h"
#include "dxt/block_codec.h"
#include "pixel/box_converter.h"
#include "pixel/format_table.h"
#include "tests/support/foreign_decoders.h"
#include "tests/support/image_files.h"

namespace {

// One instantiation: the D3D format code under test and the name used both for the test's suffix
// and for the DDS file's name.
struct PillowCase {
  std::uint32_t format;
  const char* name;
};
class DecodesInPillow : public testing::TestWithParam<PillowCase> {};

TEST_P(DecodesInPillow, SamePixelsAsOurDecoder) {
  // Without Pillow the test reports a skip rather than a failure.
  if (!foreign::HavePillow())
    GTEST_SKIP() << "python3 with PIL (Debian python3-pil) not found; independent decode skipped";
  // Both sides are multiples of 4, so the image is exactly 8 x 6 whole blocks and the block loops
  // below divide without remainder.
  const std::uint32_t format = GetParam().format, w = 32, h = 24;
  const std::uint32_t blockBytes = pixel::BlockShapeOf(format).bytes;

  // A source with smooth ramps, hard edges and alpha from opaque to transparent.
  std::vector<std::uint32_t> argb(w * h);
  // Worked pixel x=5, y=2: alpha 46, red 40, green 20, blue (5^2)*8 = 56. Red and green need no
  // mask, since x < 32 and y < 24 keep them below 256.
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      argb[y * w + x] = ((x * 8 + y * 3) & 255) << 24 | (x * 8) << 16 | ((y * 10) & 255) << 8 | ((x ^ y) * 8 & 255);
  const pixel::PixelBox src = pixel::SurfaceBox(argb.data(), D3DFMT_A8R8G8B8, w * 4, w, h);
  std::vector<std::uint8_t> blocks(*pixel::StorageSliceBytes(format, w, h));
  pixel::PixelBox dst = pixel::SurfaceBox(blocks.data(), format,
                                          static_cast<std::uint32_t>(pixel::StorageRowBytes(format, w)), w, h);
  ASSERT_EQ(pixel::BoxConverter().ConvertBox(dst, src, pixel::FilterSelNone), S_OK);

  const std::optional<Bytes> decoded = foreign::DecodeBytesWithPillow(
      std::string("plenvora_") + GetParam().name + ".dds", MakeDdsFourCc(format, w, h, blocks));
  ASSERT_TRUE(decoded) << "Pillow refused the file";
  const Bytes& pillow = *decoded;
  ASSERT_EQ(pillow.size(), std::size_t(w) * h * 4);

  int mismatches = 0;
  for (std::uint32_t by = 0; by < h / 4; ++by) {
    for (std::uint32_t bx = 0; bx < w / 4; ++bx) {
      // Blocks are stored row by row. For DXT1, at 8 bytes a block, block bx=2, by=1 starts at
      // (1*8 + 2)*8 = 80.
      const std::uint8_t* block = blocks.data() + (std::size_t(by) * (w / 4) + bx) * blockBytes;
      dxt::BlockPixels ours;
      if (format == D3DFMT_DXT1) {
        dxt::DecompressBlockDXT1(block, ours);
      } else if (format == D3DFMT_DXT3) {
        dxt::DecompressBlockExplicitAlpha(block, ours);
      } else {
        dxt::DecompressBlockInterpolatedAlpha(block, ours);
      }
      for (std::uint32_t i = 0; i < 16; ++i) {
        const std::uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
        const std::uint8_t* p = &pillow[(std::size_t(y) * w + x) * 4];
        // Pillow's bytes come as R, G, B, A, so they are repacked as ARGB to compare with our
        // decoder's words.
        const std::uint32_t theirs = std::uint32_t(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
        // The colour half is the last 8 bytes of a block; for DXT3 and DXT5 the alpha half comes
        // first.
        const std::uint8_t* colorBlock = block + (blockBytes - dxt::kColorBlockBytes);
        // Each texel has a two-bit index, four to a byte, starting at byte 4. Texel i=6 reads byte
        // 5, bits 4..5.
        const std::uint32_t index = (colorBlock[4 + i / 4] >> (2 * (i & 3))) & 3u;
        // Endpoint 0 above endpoint 1, compared as little-endian 16-bit values, selects
        // four-colour mode, where indices 2 and 3 are both interpolated. Otherwise only index 2
        // is.
        const bool fourColour = (colorBlock[0] | colorBlock[1] << 8) > (colorBlock[2] | colorBlock[3] << 8);
        const bool interpolated = index == 2 || (index == 3 && fourColour);
        // Alpha must match exactly; only the three colour channels get the one-step tolerance.
        bool same = (theirs >> 24) == (ours.argb[i] >> 24);
        for (int c = 0; c < 3; ++c) {
          // c = 0, 1, 2 picks blue, green and red from the ARGB word.
          const int a = (theirs >> (8 * c)) & 255, b = (ours.argb[i] >> (8 * c)) & 255;
          same = same && (a == b || (interpolated && std::abs(a - b) == 1));
        }
        // Only the first eight mismatches are printed, but every one is counted for the final
        // check.
        if (!same && ++mismatches <= 8)
          ADD_FAILURE() << std::hex << "pixel " << std::dec << x << "," << y << std::hex << " ours " << ours.argb[i]
                        << " Pillow " << theirs;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The lambda turns each case's name into the test name's suffix, e.g. SamePixelsAsOurDecoder/DXT1.
INSTANTIATE_TEST_SUITE_P(Formats, DecodesInPillow,
                         testing::Values(PillowCase{D3DFMT_DXT1, "DXT1"}, PillowCase{D3DFMT_DXT3, "DXT3"},
                                         PillowCase{D3DFMT_DXT5, "DXT5"}),
                         [](const testing::TestParamInfo<PillowCase>& info) { return std::string(info.param.name); });

}  // namespace
