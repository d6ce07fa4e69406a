/*
 * Tests texload::ConvertSurface, which writes a source pixel rectangle into a locked destination
 * surface under a filter mode and colour key. The Conversion fixture joins a destination
 * TestSurface, seen through a MemorySurface double that counts locks and unlocks and can be made
 * to fail, with a source TestSurface. Argument and rectangle errors must return before any lock.
 * Filter and codec errors must come after the lock, with one unlock and no bytes written. The
 * other tests check exact byte copies, keyed and palette conversions, dither, the fused same-size
 * loops against the codecs' row path, block copies and how much of the surface gets locked.
 */
#include "texload/convert_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/pixel/pixel_test_support.h"
#include "tests/support/device_doubles.h"

namespace {

// RECT fields run left, top, right, bottom.
RECT Rect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

// Fills an image with a byte pattern that uses every bit, unused ones included.
void Scribble(TestSurface& img, std::uint8_t seed) {
  // Byte i becomes seed + 37*i mod 256. Because 37 is odd, any 256 consecutive bytes take every
  // value once. With seed 1 the bytes start 1, 38, 75.
  for (std::size_t i = 0; i < img.bytes.size(); ++i) img.bytes[i] = std::uint8_t(seed + i * 37);
}

// dst and src are declared before surface, so surface's initializer reads a dst that is already
// built. The surface points into dst.bytes, so every write the conversion makes lands in dst.
struct Conversion {
  TestSurface dst, src;
  MemorySurface surface{D3DFORMAT(dst.format), dst.width, dst.height, dst.pitch, dst.bytes.data()};
  Conversion(std::uint32_t dstFormat, std::uint32_t dw, std::uint32_t dh, std::uint32_t srcFormat, std::uint32_t sw,
             std::uint32_t sh)
      : dst(dstFormat, dw, dh), src(srcFormat, sw, sh) {}

  // With no srcRect given, the whole source is converted; dstRect is passed through unchanged,
  // null included.
  HRESULT Run(pixel::FilterMode filter, D3DCOLOR key = 0, const RECT* dstRect = nullptr, const RECT* srcRect = nullptr,
              const PALETTEENTRY* dstPal = nullptr, const PALETTEENTRY* srcPal = nullptr) {
    const RECT whole = Rect(0, 0, LONG(src.width), LONG(src.height));
    return texload::ConvertSurface(&surface, dstPal, dstRect, src.bytes.data(), src.format, src.pitch, srcPal,
                                   srcRect ? srcRect : &whole, filter, key);
  }
};

}  // namespace

// ---- failures --------------------------------------------------------------------------------

TEST(ConvertSurface, MissingArgumentsAndBadRectanglesFailBeforeAnyLock) {
  Conversion c(21, 4, 4, 21, 4, 4);
  const RECT whole = Rect(0, 0, 4, 4);
  // A null surface, null source bits or null source rectangle each fail on their own with every
  // other argument valid.
  EXPECT_EQ(texload::ConvertSurface(nullptr, nullptr, nullptr, c.src.bytes.data(), 21, 16, nullptr, &whole, 1, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texload::ConvertSurface(&c.surface, nullptr, nullptr, nullptr, 21, 16, nullptr, &whole, 1, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texload::ConvertSurface(&c.surface, nullptr, nullptr, c.src.bytes.data(), 21, 16, nullptr, nullptr, 1, 0),
            D3DERR_INVALIDCALL);
  // In turn: right past 4, a negative left, a negative top, left 3 beyond right 2, top 3 beyond
  // bottom 2, bottom past 4.
  for (const RECT& bad :
       {Rect(0, 0, 5, 4), Rect(-1, 0, 2, 2), Rect(0, -1, 2, 2), Rect(3, 0, 2, 2), Rect(0, 3, 2, 2), Rect(0, 0, 4, 5)}) {
    EXPECT_EQ(c.Run(pixel::FilterSelPoint, 0, &bad), D3DERR_INVALIDCALL);
  }
  const RECT invertedSource = Rect(3, 0, 1, 4);
  EXPECT_EQ(c.Run(pixel::FilterSelPoint, 0, nullptr, &invertedSource), D3DERR_INVALIDCALL);
  // Still no lock, which shows every check above runs before the surface is locked.
  EXPECT_EQ(c.surface.lockCount, 0);
}

TEST(ConvertSurface, AFailedLockIsReportedAsItIs) {
  Conversion c(21, 4, 4, 21, 4, 4);
  // A code only the double returns, so a match shows the lock's own result is passed back rather
  // than replaced.
  c.surface.lockResult = D3DERR_INVALIDCALL + 1;
  EXPECT_EQ(c.Run(pixel::FilterSelNone), D3DERR_INVALIDCALL + 1);
  // A lock that failed is not unlocked.
  EXPECT_EQ(c.surface.unlockCount, 0);
}

struct FailureCase {
  const char* what;
  std::uint32_t dstFormat, srcFormat;
  std::uint32_t dstSize;
  pixel::FilterMode filter;
  HRESULT expected;
};

class ConvertFailures : public ::testing::TestWithParam<FailureCase> {};

// These failures come after the lock. The surface is locked and unlocked exactly once and every
// scribbled byte is left as it was.
TEST_P(ConvertFailures, LeaveTheSurfaceUnlockedAndUnwritten) {
  const FailureCase& f = GetParam();
  Conversion c(f.dstFormat, f.dstSize, f.dstSize, f.srcFormat, 4, 4);
  Scribble(c.src, 1);
  Scribble(c.dst, 99);
  const std::vector<std::uint8_t> before = c.dst.bytes;
  EXPECT_EQ(c.Run(f.filter), f.expected) << f.what;
  EXPECT_EQ(c.surface.lockCount, 1) << f.what;
  EXPECT_EQ(c.surface.unlockCount, 1) << f.what;
  EXPECT_FALSE(c.surface.isLocked);
  EXPECT_EQ(c.dst.bytes, before) << f.what;
}

// Selectors 1 to 5 are valid, so 0 and 6 fail. 0x100002 is selector 2 with bit 20 set and
// 0x80000001 is selector 1 with bit 31 set. Several cases pair format 60 with another format, or
// resize it, and expect E_FAIL.
INSTANTIATE_TEST_SUITE_P(Table, ConvertFailures,
                         ::testing::Values(FailureCase{"selector 6", 21, 21, 4, 6, D3DERR_INVALIDCALL},
                                           FailureCase{"selector 0", 21, 21, 4, 0, D3DERR_INVALIDCALL},
                                           FailureCase{"bit 20", 21, 21, 4, 0x100002, D3DERR_INVALIDCALL},
                                           FailureCase{"bit 31", 21, 21, 4, 0x80000001u, D3DERR_INVALIDCALL},
                                           FailureCase{"no codec for the destination", 99, 21, 4, 1, E_FAIL},
                                           FailureCase{"no codec for the source", 21, 7, 4, 1, E_FAIL},
                                           FailureCase{"bump into colour", 21, 60, 4, 1, E_FAIL},
                                           FailureCase{"colour into bump, resized", 60, 21, 2, 2, E_FAIL},
                                           FailureCase{"bump resized by box", 60, 60, 2, pixel::FilterSelBox, E_FAIL},
                                           FailureCase{"bump resized by linear", 60, 60, 2, pixel::FilterSelLinear,
                                                       E_FAIL}));

TEST(ConvertSurface, ClampAndDitherFlagsCombineWithEverySelector) {
  for (pixel::FilterMode selector = 1; selector <= 5; ++selector) {
    Conversion c(21, 4, 4, 21, 4, 4);
    // Bits 16 through 19 (0xF0000) are accepted alongside each of selectors 1 to 5.
    EXPECT_EQ(c.Run(selector | 0xF0000u), S_OK) << selector;
  }
}

// ---- copies ----------------------------------------------------------------------------------

TEST(ConvertSurface, EmptyRectanglesOfEqualSizeSucceedWithoutWriting) {
  Conversion c(21, 4, 4, 23, 4, 4);
  Scribble(c.dst, 5);
  const auto before = c.dst.bytes;
  // Both rectangles are 0 wide and 2 tall. Equal sizes go through even between two different
  // formats, with one lock and one unlock but no writes.
  const RECT emptyDst = Rect(2, 1, 2, 3), emptySrc = Rect(1, 1, 1, 3);
  EXPECT_EQ(c.Run(pixel::FilterSelBox, 0, &emptyDst, &emptySrc), S_OK);
  EXPECT_EQ(c.dst.bytes, before);
  EXPECT_EQ(c.surface.unlockCount, 1);
}

TEST(ConvertSurface, SameFormatAndSizeCopiesBytesExactlyIntoTheLockedRectangle) {
  // In each format a 3 x 2 block goes from source (1,0) to destination (1,2). The dither and box
  // bits must not change a same-format, same-size copy.
  for (std::uint32_t format : {22u, 24u, 30u, 62u, 20u}) {
    Conversion c(format, 6, 5, format, 4, 3);
    Scribble(c.src, 3);
    Scribble(c.dst, 77);
    const auto before = c.dst.bytes;
    const RECT dstRect = Rect(1, 2, 4, 4), srcRect = Rect(1, 0, 4, 2);
    ASSERT_EQ(c.Run(pixel::FilterDither | pixel::FilterSelBox, 0, &dstRect, &srcRect), S_OK);
    // Only the destination rectangle is locked, with its top-left corner at (1,2).
    EXPECT_EQ(c.surface.lockedRect.left, 1);
    EXPECT_EQ(c.surface.lockedRect.top, 2);
    for (std::uint32_t y = 0; y < 5; ++y) {
      for (std::uint32_t x = 0; x < 6; ++x) {
        const bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
        // Both rectangles start at x = 1, so destination column x reads source column x, and
        // destination row y reads source row y - 2.
        const std::uint32_t expected = inside ? c.src.Get(x, y - 2) : std::uint32_t(0);
        if (inside) {
          EXPECT_EQ(c.dst.Get(x, y), expected) << pixel::FormatName(format) << " " << x << "," << y;
        } else {
          // Outside the rectangle the raw bytes must be untouched, unused bits included, so Get is
          // not used there.
          EXPECT_EQ(0, std::memcmp(c.dst.At(x, y), before.data() + (c.dst.At(x, y) - c.dst.bytes.data()),
                                   c.dst.BytesPerPixel()));
        }
      }
    }
  }
}

TEST(ConvertSurface, KeyedSameFormatCopyGoesThroughTheCodecs) {
  Conversion c(22, 2, 1, 22, 2, 1);
  c.src.Set(0, 0, 0xAB102030);  // X bits set; colour equals the key
  c.src.Set(1, 0, 0xCD405060);
  // Any colour key makes even a same-format copy decode and re-encode. The first pixel matches the
  // key in colour and becomes transparent black; the second keeps its colour but its X byte is
  // rewritten as 0.
  ASSERT_EQ(c.Run(pixel::FilterSelNone, 0xFF102030), S_OK);
  EXPECT_EQ(c.dst.Get(0, 0), 0x00000000u);  // transparent black, a format without alpha: black
  EXPECT_EQ(c.dst.Get(1, 0), 0x00405060u);  // re-encoded: X written as 0
}

// Index 200 means grey 200 in the source but black in the destination, where grey 200 now sits at
// index 7. Pixels are therefore matched by colour: 200 becomes 7, while 17 and 201 keep their
// indices.
TEST(ConvertSurface, P8PalettesDifferingInOneEntryAreNotByteCopied) {
  std::vector<PALETTEENTRY> srcPal(256), dstPal(256);
  for (int i = 0; i < 256; ++i) srcPal[i] = dstPal[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 255};
  dstPal[200] = PALETTEENTRY{0, 0, 0, 255};
  dstPal[7] = PALETTEENTRY{200, 200, 200, 255};  // grey 200 now lives at index 7
  Conversion c(41, 3, 1, 41, 3, 1);
  c.src.Set(0, 0, 200);
  c.src.Set(1, 0, 17);
  c.src.Set(2, 0, 201);
  ASSERT_EQ(c.Run(pixel::FilterSelNone, 0, nullptr, nullptr, dstPal.data(), srcPal.data()), S_OK);
  EXPECT_EQ(c.dst.Get(0, 0), 7u);
  EXPECT_EQ(c.dst.Get(1, 0), 17u);
  EXPECT_EQ(c.dst.Get(2, 0), 201u);

  // In dstPal index 200 is black, and so is index 0. A lookup by colour could return 0, so getting
  // 200 shows that equal palettes copy indices unchanged.
  Conversion same(41, 3, 1, 41, 3, 1);
  same.src.Set(0, 0, 200);  // black, which index 0 also holds: equal palettes copy the index as it is
  ASSERT_EQ(same.Run(pixel::FilterSelNone, 0, nullptr, nullptr, dstPal.data(), dstPal.data()), S_OK);
  EXPECT_EQ(same.dst.Get(0, 0), 200u);
}

TEST(ConvertSurface, ConvertsFormatsAtEqualSize) {
  // Pure red, green and blue fill each field to its maximum: 0xF800, 0x07E0, 0x001F. The source's
  // alpha has no place in the result.
  Conversion c(23, 2, 2, 21, 2, 2);
  c.src.Set(0, 0, 0xFFFF0000);
  c.src.Set(1, 0, 0xFF00FF00);
  c.src.Set(0, 1, 0x000000FF);
  c.src.Set(1, 1, 0x80808080);
  ASSERT_EQ(c.Run(pixel::FilterSelPoint), S_OK);
  EXPECT_EQ(c.dst.Get(0, 0), 0xF800u);
  EXPECT_EQ(c.dst.Get(1, 0), 0x07E0u);
  EXPECT_EQ(c.dst.Get(0, 1), 0x001Fu);
  EXPECT_EQ(c.dst.Get(1, 1), (16u << 11) | (32u << 5) | 16u);  // 128/255 * 31 + 0.5 = 16.06
}

TEST(ConvertSurface, DefaultFilterPointSamplesBumpSourcesWithDither) {
  // The destination is half as wide, so each destination column comes from one source column. The
  // low five bits then show which source column was sampled.
  Conversion c(61, 2, 1, 61, 4, 1);
  for (std::uint32_t x = 0; x < 4; ++x) c.src.Set(x, 0, x);  // U = 0, 1, 2, 3
  ASSERT_EQ(c.Run(pixel::FilterDefault), S_OK);
  EXPECT_EQ(c.dst.Get(0, 0) & 31, 0u);  // point sampling takes columns 0 and 2
  EXPECT_EQ(c.dst.Get(1, 0) & 31, 2u);
}

TEST(ConvertSurface, DefaultFilterDithersColourConversions) {
  // Grey 0x80 would round to 16 in every pixel (128/255 * 31 + 0.5 = 16.06). Ordered dither
  // spreads the reds over 15 and 16.
  Conversion c(23, 4, 4, 21, 4, 4);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) c.src.Set(x, y, 0xFF808080);
  ASSERT_EQ(c.Run(pixel::FilterDefault), S_OK);
  std::set<std::uint32_t> reds;
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) reds.insert(c.dst.Get(x, y) >> 11);
  EXPECT_EQ(reds, (std::set<std::uint32_t>{15, 16}));  // ordered offsets, not the constant 0.5
}

// ---- fused same-size loops against the codecs' rows ------------------------------------------

namespace {

class SameSizeFusedLoops : public ::testing::TestWithParam<std::uint32_t> {};

}  // namespace

// Whatever loop ConvertSameSize picks for a pair, its bytes equal those of decoding and encoding
// through the codecs' rows, with and without dither, across chunk boundaries and slices.
TEST_P(SameSizeFusedLoops, GiveTheBitsOfTheCodecRows) {
  const std::uint32_t srcFormat = GetParam();
  for (const pixel::FormatDesc* d = pixel::ListedFormatsBegin(); d != pixel::ListedFormatsEnd(); ++d) {
    // Bump-class formats and codes above 100 are skipped. Every other listed format is a
    // destination for each source format in the list.
    if (d->code > 100 || d->formatClass == pixel::kClassBump) continue;
    for (pixel::FilterMode filter : {pixel::FilterSelPoint, pixel::FilterSelPoint | pixel::FilterDither}) {
      // The rows are 150 pixels wide, so each one crosses several chunk boundaries.
      TestSurface src(srcFormat, 150, 3, 2), fast(d->code, 150, 3, 2), reference(d->code, 150, 3, 2);
      // Seeded from the format and filter, so a failing pair always gets the same random source.
      std::mt19937 rng(d->code * 7 + filter);
      for (auto& b : src.bytes) b = std::uint8_t(rng());
      // Both converters read the same source, but each writes its own destination, one by the
      // fused loop and one by codec rows.
      pixel::BoxConverter a = MakeConverter(fast, src, filter), b = MakeConverter(reference, src, filter);
      ASSERT_EQ(a.ConvertSameSize(), S_OK);
      ASSERT_EQ(b.ConvertSameSizeByRows(), S_OK);
      EXPECT_EQ(fast.bytes, reference.bytes)
          << pixel::FormatName(srcFormat) << " -> " << pixel::FormatName(d->code) << " " << filter;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ColourSources, SameSizeFusedLoops, ::testing::Values(20, 21, 22, 23, 25, 50),
                         [](const auto& info) { return std::string(pixel::FormatName(info.param)); });

// ---- block copies ----------------------------------------------------------------------------

namespace {

// A block-format side over raw bytes: the base codec is enough, CopyBlocks reads only its box.
std::unique_ptr<pixel::PixelCodec> BlockSide(std::vector<std::uint8_t>& bytes, std::uint32_t format,
                                             std::uint32_t pitch, RECT r) {
  // The box starts as the whole surface up to r.right and r.bottom; setting left and top then
  // trims it to exactly r.
  pixel::PixelBox box =
      pixel::SurfaceBox(bytes.data(), format, pitch, std::uint32_t(r.right), std::uint32_t(r.bottom));
  box.left = std::uint32_t(r.left), box.top = std::uint32_t(r.top);
  return std::make_unique<pixel::PixelCodec>(box, 0, pixel::CodecMode::kColor);
}

}  // namespace

TEST(CopyBlocks, CopiesWholeBlockRowsOfAlignedBoxesOnly) {
  // 8x8: 2x2 blocks, two blocks a block row.
  for (const std::uint32_t format : {std::uint32_t(D3DFMT_DXT1), std::uint32_t(D3DFMT_DXT5)}) {
    // An 8 x 8 surface of 4 x 4 blocks has 2 x 2 blocks, so each block row is two blocks, pitch
    // bytes long.
    const std::uint32_t blockBytes = pixel::BlockShapeOf(format).bytes;
    const std::uint32_t pitch = 2 * blockBytes;
    std::vector<std::uint8_t> src(pitch * 2), dst(pitch * 2, 0xEE);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(i);
    pixel::BoxConverter c;
    // The source box is the left block column and the destination box the right one; both are 4 x
    // 8.
    c.srcCodec = BlockSide(src, format, pitch, Rect(0, 0, 4, 8));
    c.dstCodec = BlockSide(dst, format, pitch, Rect(4, 0, 8, 8));
    ASSERT_EQ(c.CopyRaw(), S_OK);  // same format, unkeyed, same size: handed to CopyBlocks
    // In each block row the first block of dst keeps 0xEE and the second matches the first block
    // of src.
    for (std::uint32_t row = 0; row < 2; ++row) {
      for (std::uint32_t i = 0; i < blockBytes; ++i) {
        EXPECT_EQ(dst[row * pitch + i], 0xEE);  // left block column untouched
        EXPECT_EQ(dst[row * pitch + blockBytes + i], src[row * pitch + i]);
      }
    }
    // A box starting at x = 2 splits blocks, so CopyBlocks refuses.
    c.dstCodec = BlockSide(dst, format, pitch, Rect(2, 0, 6, 8));
    EXPECT_EQ(c.CopyBlocks(), E_FAIL);  // unaligned: the codecs decode and encode instead
  }
  std::vector<std::uint8_t> pairs(64);
  pixel::BoxConverter yuv;
  // YUY2 is refused too, even with equal, aligned boxes over the same bytes.
  yuv.srcCodec = BlockSide(pairs, D3DFMT_YUY2, 16, Rect(0, 0, 4, 4));
  yuv.dstCodec = BlockSide(pairs, D3DFMT_YUY2, 16, Rect(0, 0, 4, 4));
  EXPECT_EQ(yuv.CopyBlocks(), E_FAIL);
}

TEST(ConvertSurface, PairAndBlockFormatsLockTheWholeSurfaceOthersOnlyTheRectangle) {
  // The destination rectangle is the bottom-right 4 x 4. DXT1 and YUY2 lock the whole surface,
  // format 21 locks only the rectangle, and each case unlocks once.
  for (std::uint32_t format : {std::uint32_t(D3DFMT_DXT1), std::uint32_t(D3DFMT_YUY2), 21u}) {
    Conversion c(format, 8, 8, 21, 4, 4);
    const RECT rect = Rect(4, 4, 8, 8);
    c.Run(pixel::FilterSelPoint, 0, &rect);
    EXPECT_EQ(c.surface.lockedWhole, format != 21u) << pixel::FormatName(format);
    EXPECT_EQ(c.surface.unlockCount, 1);
  }
}
