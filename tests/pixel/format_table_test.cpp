/*
 * Tests the format table: the fixed order of the listed rows, the end row that any unlisted code
 * reads as, name round trips, invariants checked for every listed and pipeline row, storage sizes
 * counted in whole units with 64-bit overflow refused, the FormatDistance penalty scale and the
 * choices ChooseFormat makes. The listed rows run from ListedFormatsBegin to ListedFormatsEnd, and
 * the pipeline rows come after them up to AllFormatsEnd. Pipeline rows are reached only through
 * FindAnyFormat and the row-based size functions; LookupFormat, FormatName, FormatFromName and
 * ChooseFormat treat their codes as unlisted. Rather than restate the table, the property tests
 * check that storage kind, unit shape, bits per pixel and the plain_layouts bit fields agree with
 * one another.
 */
#include "pixel/format_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "api/d3d8.h"
#include "astc/astc.h"
#include "bcn/bcn.h"
#include "dxt/block_codec.h"
#include "pixel/float_texel_codecs.h"
#include "pixel/plain_layouts.h"

// Parameters print as the format's name.
void PrintTo(const pixel::FormatDesc& row, std::ostream* os) { *os << row.name; }

namespace {

// Builds a ChooseFormat acceptance predicate that accepts exactly the codes in the vector. The
// vector is captured by value, so the predicate outlives its argument. Acceptance is by membership
// only, so a code's position in the vector has no effect on which format is chosen.
std::function<bool(std::uint32_t)> Accepting(std::vector<std::uint32_t> codes) {
  return [codes](std::uint32_t c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); };
}

// Scores two codes through the rows LookupFormat returns for them, so an unlisted code is scored
// as the end row.
std::uint32_t Distance(std::uint32_t wanted, std::uint32_t candidate) {
  return pixel::FormatDistance(pixel::LookupFormat(wanted), pixel::LookupFormat(candidate));
}

TEST(FormatTable, HasTheListedRowsInOrderWithTheEndRowAfterThem) {
  // Mixes platform numbers with FourCC constants and checks them by position, so reordering the
  // table or inserting a row fails here.
  const std::vector<std::uint32_t> order = {
      20, 21, 22,          23,          24,          40,          41,          25,          26,         27,
      28, 29, 30,          50,          51,          52,          60,          61,          62,         63,
      64, 65, D3DFMT_UYVY, D3DFMT_YUY2, D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
  // The listed range holds exactly the 29 rows in the order vector; the end row is not part of the
  // range.
  ASSERT_EQ(pixel::ListedFormatsEnd() - pixel::ListedFormatsBegin(), 29);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(pixel::ListedFormatsBegin()[i].code, order[i]) << i;
  // Fixes the FourCC byte order: FourCcText below reads the low byte first, and the DXT1 row's
  // name must equal that text.
  EXPECT_EQ(D3DFMT_DXT1, 0x31545844u);
}

TEST(FormatTable, UnlistedCodesReadAsTheEndRow) {
  // The last code differs from DXT1's by one, so a value that looks like a FourCC but is not
  // listed also gets the end row.
  for (std::uint32_t code : {0u, 1u, 42u, 0xFFFFFFFFu, 0x31545845u}) {
    const pixel::FormatDesc& d = pixel::LookupFormat(code);
    EXPECT_EQ(d.code, 0u);
    EXPECT_EQ(d.bitsPerPixel, 32u);
    // The end row's channel widths add up to its whole 32-bit pixel.
    EXPECT_EQ(d.alphaBits + d.redBits + d.greenBits + d.blueBits, 32u);
    EXPECT_FALSE(d.searchable);
    EXPECT_FALSE(d.substitutable);
    // One 32-bit pixel per unit, locked by rectangle, like any plain format.
    EXPECT_EQ(d.storage, pixel::FormatStorage::kPacked);
    // The end row's unit is one pixel of four bytes, which is why unlisted sizes below count 4
    // bytes per pixel.
    EXPECT_EQ(pixel::BlockShapeOf(code).width, 1u);
    EXPECT_EQ(pixel::BlockShapeOf(code).height, 1u);
    EXPECT_EQ(pixel::BlockShapeOf(code).bytes, 4u);
    EXPECT_FALSE(pixel::LocksWholeSurface(code));
    EXPECT_FALSE(pixel::IsBlockCompressed(code));
  }
}

TEST(FormatTable, NamesRoundTripForEveryListedRow) {
  std::set<std::string_view> seen;
  // Names must be non-empty and unique, so that FormatFromName can map each one back to a single
  // code.
  for (const pixel::FormatDesc* d = pixel::ListedFormatsBegin(); d != pixel::ListedFormatsEnd(); ++d) {
    const std::string_view name = pixel::FormatName(d->code);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_EQ(pixel::FormatFromName(name), d->code);
  }
  EXPECT_EQ(pixel::FormatName(21), "A8R8G8B8");
  EXPECT_EQ(pixel::FormatName(D3DFMT_DXT1), "DXT1");
  EXPECT_EQ(pixel::FormatName(0), "");
  EXPECT_EQ(pixel::FormatName(99), "");
  EXPECT_EQ(pixel::FormatFromName(""), std::nullopt);
  EXPECT_EQ(pixel::FormatFromName("a8r8g8b8"), std::nullopt);  // names are case-sensitive
  EXPECT_EQ(pixel::FormatFromName("A8R8G8B8 "), std::nullopt);
}

// ---- properties every row must have: each catches a wrong row without restating the table ----

bool IsFourCc(std::uint32_t code) {
  // Each of the four bytes, from low to high, must be printable ASCII. A platform number such as
  // 21 fails because its second byte is 0, which is below 0x20.
  for (int b = 0; b < 4; ++b) {
    const std::uint32_t c = (code >> (8 * b)) & 0xFFu;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string FourCcText(std::uint32_t code) {
  std::string text;
  // Builds the text low byte first, matching how a FourCC code is written in memory.
  for (int b = 0; b < 4; ++b) text += static_cast<char>((code >> (8 * b)) & 0xFFu);
  return text;
}

class EveryRow : public testing::TestWithParam<pixel::FormatDesc> {};

TEST_P(EveryRow, UnitAgreesWithTheStorageKindAndTheBitsPerPixel) {
  const pixel::FormatDesc& row = GetParam();
  const pixel::BlockShape& unit = row.block;
  switch (row.storage) {
    case pixel::FormatStorage::kPacked:  // one pixel of bpp / 8 whole bytes
      EXPECT_EQ(unit.width * unit.height, 1u);
      EXPECT_EQ(row.bitsPerPixel % 8, 0u);
      // For example, a 24 bpp row must have a 3-byte unit.
      EXPECT_EQ(unit.bytes * 8, row.bitsPerPixel);
      break;
    case pixel::FormatStorage::kPair:  // two pixels of 16 bits sharing their colour differences
      EXPECT_EQ(unit.width, 2u);
      EXPECT_EQ(unit.height, 1u);
      // Two 16-bit pixels make a 4-byte unit.
      EXPECT_EQ(unit.bytes * 8, row.bitsPerPixel * unit.width * unit.height);
      break;
    case pixel::FormatStorage::kBlock:  // the block codec's 16 pixels, at 4 or 8 bits a pixel
      // The pixel count is the element count of the codec's argb array, so a block unit is square
      // with as many pixels as the codec decodes.
      EXPECT_EQ(unit.width * unit.height, sizeof(dxt::BlockPixels::argb) / sizeof(dxt::BlockPixels::argb[0]));
      EXPECT_EQ(unit.width, unit.height);
      // More than one bit of alpha needs an alpha block in front of the colour block.
      EXPECT_EQ(unit.bytes, row.alphaBits > 1 ? dxt::kAlphaBlockBytes : dxt::kColorBlockBytes);
      // For example, an 8-byte block over 16 pixels is 4 bits per pixel, and the row must state
      // more than that.
      EXPECT_LT(unit.bytes * 8 / (unit.width * unit.height), row.bitsPerPixel) << "the legacy bpp overstates DXT";
      break;
    // Catches a storage value outside the three known kinds.
    default: ADD_FAILURE() << "storage kind " << int(row.storage);
  }
}

TEST_P(EveryRow, LocksTheWholeSurfaceExactlyWhenAUnitHoldsSeveralPixels) {
  const pixel::FormatDesc& row = GetParam();
  // The lock flag must match the storage kind, the unit size and both query functions, so the four
  // can never disagree.
  EXPECT_EQ(row.locksWholeSurface,
            row.storage == pixel::FormatStorage::kPair || row.storage == pixel::FormatStorage::kBlock);
  EXPECT_EQ(row.locksWholeSurface, row.block.width * row.block.height > 1);
  EXPECT_EQ(pixel::LocksWholeSurface(row.code), row.locksWholeSurface);
  EXPECT_EQ(pixel::IsBlockCompressed(row.code), row.storage == pixel::FormatStorage::kBlock);
}

// The pair and block formats are exactly the FourCC codes; their names are their FourCCs, and
// they are never chosen in place of another format.
TEST_P(EveryRow, PairsAndBlocksAreTheFourCcFormats) {
  const pixel::FormatDesc& row = GetParam();
  // The FourCC test splits the rows exactly: any code that is not FourCC text must be packed.
  EXPECT_EQ(IsFourCc(row.code), row.storage != pixel::FormatStorage::kPacked);
  if (IsFourCc(row.code)) {
    EXPECT_EQ(row.name, FourCcText(row.code));
    EXPECT_FALSE(row.substitutable);
    EXPECT_EQ(row.formatClass, pixel::kClassColor);
  } else {
    // A packed row's code must stay below 0x100, which keeps it clear of the FourCC space by the
    // byte check above.
    EXPECT_LT(row.code, 0x100u) << "a platform format number";
  }
}

// Packed formats: the bit layout the codecs use has the row's channel widths and fits its pixel.
TEST_P(EveryRow, PlainLayoutHasTheRowsChannelsWithinItsPixel) {
  const pixel::FormatDesc& row = GetParam();
  // IndexOf returns kLayouts.size() when a code has no plain layout; the branch below expects
  // exactly that for non-packed rows and palettes.
  const std::size_t index = pixel::plain_layouts::IndexOf(row.code);
  if (row.storage != pixel::FormatStorage::kPacked || row.formatClass == pixel::kClassPalette) {
    EXPECT_EQ(index, pixel::plain_layouts::kLayouts.size()) << "pairs, blocks and palettes have codecs of their own";
    return;
  }
  ASSERT_LT(index, pixel::plain_layouts::kLayouts.size());
  const pixel::plain_layouts::Layout& layout = pixel::plain_layouts::kLayouts[index];
  std::uint32_t used = 0;
  for (const pixel::plain_layouts::Field& f : {layout.r, layout.g, layout.b, layout.a}) {
    if (f.bits == 0) continue;
    // Each field must lie within the row's pixel bits.
    EXPECT_LE(f.shift + f.bits, row.bitsPerPixel);
    // Special-cases 32-bit fields because shifting 1u by 32 is undefined. For example, 5 bits at
    // shift 11 give the mask 0xF800.
    const std::uint32_t mask = (f.bits == 32 ? ~0u : (1u << f.bits) - 1u) << f.shift;
    EXPECT_EQ(used & mask, 0u) << "fields overlap";
    used |= mask;
  }
  // Bump layouts cross-map the channels: the layout's r field has the row's blue width, and b has
  // red.
  if (row.formatClass == pixel::kClassBump) {  // U, V, W in blue, green, red; Q in alpha or luminance in L
    EXPECT_EQ(layout.r.bits, row.blueBits);
    EXPECT_EQ(layout.g.bits, row.greenBits);
    EXPECT_EQ(layout.b.bits, row.redBits);
    EXPECT_EQ(layout.a.bits, row.lumBits != 0 ? row.lumBits : row.alphaBits);
    // A bump row may state luminance or alpha in the fourth field, but not both.
    EXPECT_TRUE(row.lumBits == 0 || row.alphaBits == 0);
  } else if (row.formatClass == pixel::kClassLuminance) {  // L stated as equal red, green and blue
    EXPECT_EQ(layout.r.bits, row.redBits);
    EXPECT_EQ(row.greenBits, row.redBits);
    EXPECT_EQ(row.blueBits, row.redBits);
    EXPECT_EQ(layout.a.bits, row.alphaBits);
  } else {
    EXPECT_EQ(layout.r.bits, row.redBits);
    EXPECT_EQ(layout.g.bits, row.greenBits);
    EXPECT_EQ(layout.b.bits, row.blueBits);
    EXPECT_EQ(layout.a.bits, row.alphaBits);
    EXPECT_EQ(row.lumBits, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(ListedRows, EveryRow,
                         testing::ValuesIn(pixel::ListedFormatsBegin(), pixel::ListedFormatsEnd()),
                         [](const testing::TestParamInfo<pixel::FormatDesc>& info) {
                           return std::string(info.param.name);
                         });

// ---- the pipeline rows after the listed ones ----

constexpr std::uint32_t kMaxSide = 0xFFFFFFFFu;

// Copies the rows from ListedFormatsEnd to AllFormatsEnd, so the pipeline rows sit right after the
// listed ones in the same table.
std::vector<pixel::FormatDesc> PipelineRows() { return {pixel::ListedFormatsEnd(), pixel::AllFormatsEnd()}; }

TEST(PipelineRows, FollowTheListedRowsAndFindAnyFormatSeesEveryRow) {
  // The listed rows are a prefix of all rows.
  ASSERT_EQ(pixel::AllFormatsBegin(), pixel::ListedFormatsBegin());
  ASSERT_FALSE(PipelineRows().empty());
  std::set<std::uint32_t> codes;
  for (const pixel::FormatDesc* row = pixel::AllFormatsBegin(); row != pixel::AllFormatsEnd(); ++row) {
    EXPECT_TRUE(codes.insert(row->code).second) << row->name << ": a code is one format";
    EXPECT_NE(row->code, 0u) << row->name;
    // Compares pointers, so FindAnyFormat must return the table's own row, not a copy.
    EXPECT_EQ(pixel::FindAnyFormat(row->code), row) << row->name;
  }
  for (const pixel::FormatDesc* row = pixel::ListedFormatsBegin(); row != pixel::ListedFormatsEnd(); ++row)
    EXPECT_EQ(pixel::FindAnyFormat(row->code), &pixel::LookupFormat(row->code)) << row->name;
  // Unlike LookupFormat, FindAnyFormat returns nullptr for an unknown code instead of the end row.
  for (std::uint32_t unknown : {0u, 1u, 0x1234u, 0x31545845u}) EXPECT_EQ(pixel::FindAnyFormat(unknown), nullptr);
}

// The loader and convert see the legacy table only: a pipeline code reads as an unlisted code.
TEST(PipelineRows, AreInvisibleToTheLegacyLookups) {
  const auto acceptAll = [](std::uint32_t) { return true; };
  for (const pixel::FormatDesc& row : PipelineRows()) {
    SCOPED_TRACE(std::string(row.name));
    // Same address as an arbitrary unlisted code, which means the pipeline row's code resolves to
    // the end row.
    EXPECT_EQ(&pixel::LookupFormat(row.code), &pixel::LookupFormat(0x1234));
    EXPECT_EQ(pixel::FormatName(row.code), "");
    EXPECT_EQ(pixel::FormatFromName(row.name), std::nullopt);
    // Five pixels at the end row's 4 bytes each give 20.
    EXPECT_EQ(pixel::StorageRowBytes(row.code, 5), 20u) << "the end row's four bytes a pixel";
    EXPECT_FALSE(row.searchable);
    EXPECT_FALSE(row.substitutable);
    // A pipeline code is wanted as unlisted, so with everything accepted the choice is A8R8G8B8.
    EXPECT_EQ(pixel::ChooseFormat(row.code, acceptAll), D3DFMT_A8R8G8B8) << "wanted as an unlisted code: 8888";
  }
  for (const pixel::FormatDesc* wanted = pixel::ListedFormatsBegin(); wanted != pixel::ListedFormatsEnd(); ++wanted) {
    // Accepts only codes that have no legacy name, which includes every pipeline code; a listed
    // request must never turn into one of them.
    const auto unlistedOnly = [](std::uint32_t code) { return pixel::FormatName(code).empty(); };
    EXPECT_EQ(pixel::ChooseFormat(wanted->code, unlistedOnly), std::nullopt) << wanted->name;
  }
}

class EveryPipelineRow : public testing::TestWithParam<pixel::FormatDesc> {};

// A block row is written by the BCn encoder, whose channels are the row's colour channels; the float
// and 16-bit rows (BC6H among them) by their own codecs, and only a DX10 header names them.
TEST_P(EveryPipelineRow, BlocksAreTheEncodersAndPixelsHaveALayout) {
  const pixel::FormatDesc& row = GetParam();
  EXPECT_EQ(row.formatClass, pixel::kClassColor);
  EXPECT_EQ(row.locksWholeSurface, row.block.width * row.block.height > 1);
  // Float and BC6H rows are named only through DXGI numbers and use no BCn encoder.
  if (pixel::Bc6hSignOf(row) || pixel::IsFloatTexelFormat(row.code)) {
    EXPECT_FALSE(row.legacyDds) << row.name;
    EXPECT_NE(row.dxgi.plain, 0u) << row.name;
    EXPECT_FALSE(row.bcn.has_value()) << row.name;
    return;
  }
  if (pixel::IsAstc(row)) {
    // ASTC: blocks of a size the library has, which no DDS header names and no BCn encoder writes.
    EXPECT_TRUE(astc::IsBlockSize({row.block.width, row.block.height})) << row.name;
    EXPECT_EQ(row.block.bytes, astc::kBlockBytes);
    EXPECT_FALSE(row.legacyDds);
    EXPECT_EQ(row.dxgi.plain, 0u);
    EXPECT_FALSE(row.bcn.has_value());
    return;
  }
  if (row.storage == pixel::FormatStorage::kBlock) {
    // A FourCC names the block row in a legacy DDS header; BC7 has none, only its DXGI numbers.
    if (row.legacyDds) {
      EXPECT_EQ(row.name, FourCcText(row.code));
    }
    EXPECT_EQ(row.legacyDds, row.bcn->opaque != bcn::Format::kBC7) << row.name;
    ASSERT_TRUE(row.bcn.has_value());
    EXPECT_EQ(row.block.bytes, bcn::BlockBytes(row.bcn->opaque));
    EXPECT_EQ(row.block.bytes, bcn::BlockBytes(row.bcn->translucent));
    // The encoder's decoders give channels the block does not hold as 0 (colour) and 255 (alpha).
    std::uint8_t block[16] = {}, rgba[64];
    for (std::uint8_t& b : block) b = 0xA5;
    bcn::DecodeBlock(row.bcn->opaque, block, rgba);
    // Indexes line up with rgba: 0 is red, 1 is green, 2 is blue.
    const std::uint32_t bits[3] = {row.redBits, row.greenBits, row.blueBits};
    for (int c = 0; c < 3; ++c) {
      if (bits[c] == 0) {
        EXPECT_EQ(rgba[c], 0) << "channel " << c << " is not in the block";
      }
    }
    if (row.alphaBits == 0) {
      EXPECT_EQ(rgba[3], 255);
    }
    return;
  }
  ASSERT_EQ(row.storage, pixel::FormatStorage::kPacked);
  EXPECT_LT(row.code, 0x100u) << "a platform format number";
  const pixel::plain_layouts::Layout* layout = pixel::plain_layouts::FindLayout(row.code);
  ASSERT_NE(layout, nullptr);
  std::uint32_t used = 0, bits = 0;
  for (const pixel::plain_layouts::Field& f : {layout->r, layout->g, layout->b, layout->a}) {
    // Here a zero-width field gives an empty mask; there is no 32-bit special case.
    const std::uint32_t mask = f.bits == 0 ? 0u : ((1u << f.bits) - 1u) << f.shift;
    EXPECT_EQ(used & mask, 0u) << "fields overlap";
    used |= mask;
    bits += f.bits;
  }
  EXPECT_EQ(layout->r.bits, row.redBits);
  EXPECT_EQ(layout->g.bits, row.greenBits);
  EXPECT_EQ(layout->b.bits, row.blueBits);
  EXPECT_EQ(layout->a.bits, row.alphaBits);
  // Stricter than the listed-row test: every bit of the pixel must belong to some channel.
  EXPECT_EQ(bits, row.block.bytes * 8);
}

INSTANTIATE_TEST_SUITE_P(PipelineRows, EveryPipelineRow, testing::ValuesIn(PipelineRows()),
                         [](const testing::TestParamInfo<pixel::FormatDesc>& info) {
                           return std::string(info.param.name);
                         });

// Row-based sizes serve every row; a 13 x 6 surface is 4 x 2 blocks.
TEST(PipelineRows, StorageSizesCountTheirOwnUnits) {
  const pixel::FormatDesc& bc4 = *pixel::FindAnyFormat(pixel::kFormatAti1);
  const pixel::FormatDesc& bc5 = *pixel::FindAnyFormat(pixel::kFormatAti2);
  const pixel::FormatDesc& rgba = *pixel::FindAnyFormat(pixel::kFormatA8B8G8R8);
  // 13 pixels across round up to 4 blocks; at 8 bytes each, that is 32 bytes.
  EXPECT_EQ(pixel::StorageRowBytes(bc4, 13), 32u);
  // 6 rows round up to 2 block rows.
  EXPECT_EQ(pixel::StorageRows(bc4, 6), 2u);
  // 4 × 2 BC5 blocks at 16 bytes each give 128 bytes.
  EXPECT_EQ(pixel::StorageSliceBytes(bc5, 13, 6), 128u);
  EXPECT_EQ(pixel::StorageSliceBytes(bc5, 1, 1), 16u);
  EXPECT_EQ(pixel::StorageSliceBytes(rgba, 13, 6), 13u * 6 * 4);
  // Each side rounds up to 2^30 blocks, and 2^30 × 2^30 × 16 is 2^64, which does not fit in 64
  // bits.
  EXPECT_EQ(pixel::StorageSliceBytes(bc5, kMaxSide, kMaxSide), std::nullopt) << "2^64 bytes";
}

// ---- storage sizes of a width x height surface ----

struct StorageCase {
  // Used as the failure label and printed by PrintTo.
  const char* what;
  std::uint32_t code, width, height;
  // Bytes in one row of units, such as one row of blocks for DXT.
  std::uint64_t rowBytes;
  // Height counted in units, rounded up.
  std::uint32_t rows;
  // nullopt when the slice would need 2^64 bytes or more.
  std::optional<std::uint64_t> sliceBytes;
};

// Prints only the label, so failure output does not dump every field.
void PrintTo(const StorageCase& c, std::ostream* os) { *os << c.what; }

class StorageSizes : public testing::TestWithParam<StorageCase> {};

TEST_P(StorageSizes, CountWholeUnitsAndRefuseSlicesBeyond64Bits) {
  const StorageCase& c = GetParam();
  EXPECT_EQ(pixel::StorageRowBytes(c.code, c.width), c.rowBytes) << c.what;
  EXPECT_EQ(pixel::StorageRows(c.code, c.height), c.rows) << c.what;
  EXPECT_EQ(pixel::StorageSliceBytes(c.code, c.width, c.height), c.sliceBytes) << c.what;
}

constexpr std::uint32_t kMax = 0xFFFFFFFFu;

// Worked sizes: YUY2 at 3 wide is 2 pairs of 4 bytes. DXT1 at 13 × 6 is 4 blocks of 8 bytes across
// and 2 down. At the widest DXT1, 2^30 blocks × 8 give 2^33 bytes a row and 2^63 in all. DXT5
// doubles this to exactly 2^64, so it is refused. At 32 bits, (2^32−1)·4·(2^32−1) overflows. L8
// needs only (2^32−1)², which fits. Test names use the index because the labels contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageSizes,
    testing::Values(
        StorageCase{"three-byte pixels", D3DFMT_R8G8B8, 5, 3, 15, 3, 45},
        StorageCase{"a partial pair is a whole pair", D3DFMT_YUY2, 3, 2, 8, 2, 16},
        StorageCase{"partial DXT1 blocks across and down", D3DFMT_DXT1, 13, 6, 32, 2, 64},
        StorageCase{"a 1x1 DXT5 level is one block", D3DFMT_DXT5, 1, 1, 16, 1, 16},
        StorageCase{"no rows", D3DFMT_A8R8G8B8, 7, 0, 28, 0, 0},
        StorageCase{"unlisted code: the end row's 4 bytes", 0x1234, 3, 2, 12, 2, 24},
        StorageCase{"widest DXT1 surface: 2^63 bytes fit", D3DFMT_DXT1, kMax, kMax, std::uint64_t{1} << 33, 1u << 30,
                    std::uint64_t{1} << 63},
        StorageCase{"widest DXT5 surface: exactly 2^64 bytes", D3DFMT_DXT5, kMax, kMax, std::uint64_t{1} << 34,
                    1u << 30, std::nullopt},
        StorageCase{"widest 32-bit surface", D3DFMT_A8R8G8B8, kMax, kMax, std::uint64_t{kMax} * 4, kMax, std::nullopt},
        StorageCase{"widest 8-bit surface fits", D3DFMT_L8, kMax, kMax, kMax, kMax, std::uint64_t{kMax} * kMax}),
    [](const testing::TestParamInfo<StorageCase>& info) { return "Case" + std::to_string(info.index); });

// The weights shown are 0x1000000 for losing alpha, 65536 per bit lost per channel, 256 for an
// added channel and 1 per added bit; FORMATDIST_REJECT marks pairs that never substitute.
TEST(FormatDistance, FollowsThePenaltyOrder) {
  EXPECT_EQ(Distance(21, 22), 0x1000000u);        // alpha lost
  EXPECT_EQ(Distance(21, 26), 4u * 4 * 65536);    // four bits lost in four channels
  EXPECT_EQ(Distance(23, 22), 3u + 2 + 3);        // bits added
  EXPECT_EQ(Distance(23, 21), 256u + 3 + 2 + 3);  // a channel added
  // With DXT1 wanted, code 23 costs the alpha-loss weight, code 25 costs one lost-bit unit, and 21
  // costs only 15.
  EXPECT_EQ(Distance(D3DFMT_DXT1, 21), 15u);
  EXPECT_EQ(Distance(D3DFMT_DXT1, 25), 65536u);
  EXPECT_EQ(Distance(D3DFMT_DXT1, 23), 0x1000000u);
  EXPECT_EQ(Distance(21, 20), pixel::FORMATDIST_REJECT);  // R8G8B8 never substitutes
  EXPECT_EQ(Distance(21, D3DFMT_DXT1), pixel::FORMATDIST_REJECT);
  EXPECT_EQ(Distance(60, 21), pixel::FORMATDIST_REJECT);  // bump wanted, colour offered
  EXPECT_EQ(Distance(21, 60), pixel::FORMATDIST_REJECT);  // colour wanted, bump offered
  EXPECT_EQ(Distance(21, 50), pixel::FORMATDIST_REJECT);  // colour wanted, luminance offered
  // Palette or luminance wanted with colour offered costs nothing, while luminance offered for
  // colour is rejected.
  EXPECT_EQ(Distance(41, 21), 0u);                        // palette wanted, colour offered
  EXPECT_EQ(Distance(50, 22), 0u);
}

struct ChoiceCase {
  const char* what;
  std::uint32_t requested;
  std::vector<std::uint32_t> accepted;
  std::optional<std::uint32_t> chosen;
};

class ChooseFormatCases : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseFormatCases, PicksTheExpectedFormat) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(pixel::ChooseFormat(c.requested, Accepting(c.accepted)), c.chosen) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedChoicesAndEdges, ChooseFormatCases,
    ::testing::Values(ChoiceCase{"alpha kept at the cost of depth", 21, {22, 26, 23}, 26},
                      ChoiceCase{"fewest added bits", 23, {22, 21, 24}, 22},
                      ChoiceCase{"equal score, fewer bits per pixel wins although later", 41, {21, 40}, 40},
                      ChoiceCase{"luminance by colour", 50, {22, 51}, 22},
                      ChoiceCase{"unlisted request wants 8888", 0x1234, {22, 21, 23}, 21},
                      ChoiceCase{"request 0 wants 8888", 0, {23, 21}, 21},
                      ChoiceCase{"bump wanted, only colour accepted", 60, {21, 22, 23, 20}, std::nullopt},
                      ChoiceCase{"bump replaced by bump", 60, {21, 63}, 63},
                      ChoiceCase{"DXT1 not accepted: closest colour", D3DFMT_DXT1, {23, 25, 21}, 21},
                      ChoiceCase{"DXT never substitutes", 21, {D3DFMT_DXT1, D3DFMT_DXT5, D3DFMT_UYVY}, std::nullopt},
                      ChoiceCase{"exact DXT accepted", D3DFMT_DXT3, {21, D3DFMT_DXT3}, D3DFMT_DXT3},
                      ChoiceCase{"R8G8B8 only when asked", 22, {20}, std::nullopt},
                      ChoiceCase{"R8G8B8 asked and accepted", 20, {21, 20}, 20},
                      ChoiceCase{"late exact match beats earlier score 0", 52, {51, 52}, 52},
                      ChoiceCase{"late exact beats an earlier perfect stand-in", 41, {21, 40, 41}, 41},
                      ChoiceCase{"nothing accepted", 21, {}, std::nullopt}));

TEST(ChooseFormat, NeverChoosesARowTheTestRefuses) {
  for (const pixel::FormatDesc* wanted = pixel::ListedFormatsBegin(); wanted != pixel::ListedFormatsEnd(); ++wanted) {
    // Accepts every code except the one that is wanted.
    const auto refuseExact = [&](std::uint32_t c) { return c != wanted->code; };
    const auto chosen = pixel::ChooseFormat(wanted->code, refuseExact);
    if (chosen) {
      EXPECT_NE(*chosen, wanted->code);
    }
    // With every code accepted, each listed request gets its own code back.
    EXPECT_EQ(pixel::ChooseFormat(wanted->code, [](std::uint32_t) { return true; }), wanted->code);
  }
}

}  // namespace
