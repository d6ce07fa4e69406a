// The format table's columns for containers and block encoders: the DXGI numbers of a DX10 DDS
// header, the VkFormats of a KTX2 file, the facts of a KTX2 data format descriptor, the BCn
// encoders of the block rows, value kinds and premultiplied colour. Checked by properties a wrong
// row breaks, by the descriptor samples of the KTX reference's worked descriptors, and by rows of
// formats still to come (a 12 x 12 block, 16-byte float pixels) fitted to the table's shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "pixel/float_texel_codecs.h"
#include "pixel/format_rows.h"
#include "pixel/format_table.h"
#include "pixel/plain_layouts.h"
#include "tests/pixel/pixel_test_support.h"

namespace {

using pixel::FormatDesc;
using pixel::FormatNumbers;

std::vector<FormatDesc> AllRows() { return {pixel::AllFormatsBegin(), pixel::AllFormatsEnd()}; }

// The two containers' columns and lookups, so each property is checked for both.
struct Container {
  const char* name;
  FormatNumbers FormatDesc::*numbers;
  std::optional<pixel::NumberedFormat> (*find)(std::uint32_t);
  std::uint32_t firstBlockNumber;  // BC1's UNORM number; the families follow it in steps
  std::uint32_t blockStep;
  std::uint32_t gapBeforeBc6;  // numbers of other formats between BC5's and BC6H's
};

const Container kDxgi = {"DXGI", &FormatDesc::dxgi, &pixel::FindFormatByDxgi, 71, 3, 9};
const Container kVk = {"VkFormat", &FormatDesc::vk, &pixel::FindFormatByVk, 133, 2, 0};

// The BCn family of an encoder format: 1 for BC1 (and BC1a) to 5 for BC5, 7 for BC7.
std::uint32_t Family(bcn::Format format) {
  const std::map<bcn::Format, std::uint32_t> family = {
      {bcn::Format::kBC1, 1}, {bcn::Format::kBC1a, 1}, {bcn::Format::kBC2, 2}, {bcn::Format::kBC3, 3},
      {bcn::Format::kBC4, 4}, {bcn::Format::kBC5, 5},  {bcn::Format::kBC7, 7}};
  return family.at(format);
}

struct RowInContainer {
  FormatDesc row;
  const Container* container;
};

std::vector<RowInContainer> RowsInContainers() {
  std::vector<RowInContainer> all;
  for (const Container* container : {&kDxgi, &kVk})
    for (const FormatDesc& row : AllRows()) all.push_back({row, container});
  return all;
}

class EveryNumber : public testing::TestWithParam<RowInContainer> {};

// A number names one format; only a premultiplied block format shares the numbers of its
// straight-alpha twin, which the lookup by number returns.
TEST_P(EveryNumber, LeadsBackToItsRow) {
  const FormatDesc& row = GetParam().row;
  const Container& container = *GetParam().container;
  const FormatNumbers& numbers = row.*container.numbers;
  if (numbers.plain == 0) {
    EXPECT_EQ(numbers.srgb, 0u) << "an sRGB twin without a plain number";
    return;
  }
  const std::optional<pixel::NumberedFormat> plain = container.find(numbers.plain);
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->srgb);
  EXPECT_FALSE(plain->row->premultiplied);
  if (row.premultiplied) {
    EXPECT_NE(plain->row->code, row.code);
    EXPECT_EQ(plain->row->bcn->opaque, row.bcn->opaque);
  } else {
    EXPECT_EQ(plain->row->code, row.code);
  }
  if (numbers.srgb != 0) {
    const std::optional<pixel::NumberedFormat> srgb = container.find(numbers.srgb);
    ASSERT_TRUE(srgb.has_value());
    EXPECT_TRUE(srgb->srgb);
    EXPECT_EQ(srgb->row, plain->row);
  }
}

// sRGB twins exist for 8-bit red, green and blue and for the unsigned colour blocks (BC1 to BC3, BC7),
// nothing else (BC6H holds floats).
TEST_P(EveryNumber, SrgbTwinsExactlyForEightBitColourAndColourBlocks) {
  const FormatDesc& row = GetParam().row;
  const FormatNumbers& numbers = row.*GetParam().container->numbers;
  if (numbers.plain == 0) return;
  const bool eightBitColour = row.storage == pixel::FormatStorage::kPacked && row.formatClass == pixel::kClassColor &&
                              row.redBits == 8 && row.greenBits == 8 && row.blueBits == 8;
  const bool colourBlocks =
      row.storage == pixel::FormatStorage::kBlock && row.blueBits != 0 && row.valueKind == pixel::ValueKind::kUnorm;
  EXPECT_EQ(numbers.srgb != 0, eightBitColour || colourBlocks);
}

// Both containers number the block formats family by family from BC1: DXGI in triples (typeless,
// UNORM, UNORM_SRGB; other formats come between BC5 and BC6H), Vulkan in pairs (UNORM, SRGB; BC1
// has an RGB pair before its RGBA one). The row's number must be the UNORM of its encoder's family.
TEST_P(EveryNumber, BlockNumbersAreTheirEncodersUnorm) {
  const FormatDesc& row = GetParam().row;
  const Container& container = *GetParam().container;
  if (!row.bcn) return;
  const FormatNumbers& numbers = row.*container.numbers;
  const std::uint32_t family = Family(row.bcn->opaque);
  EXPECT_EQ(numbers.plain, container.firstBlockNumber + container.blockStep * (family - 1) +
                               (family >= 6 ? container.gapBeforeBc6 : 0));
  if (numbers.srgb != 0) {
    EXPECT_EQ(numbers.srgb, numbers.plain + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(AllRows, EveryNumber, testing::ValuesIn(RowsInContainers()),
                         [](const testing::TestParamInfo<RowInContainer>& info) {
                           return std::string(info.param.container->name) + "_" + std::string(info.param.row.name);
                         });

TEST(ContainerNumbers, NoNumberServesTwoUnrelatedFormats) {
  for (const Container* container : {&kDxgi, &kVk}) {
    std::map<std::uint32_t, const FormatDesc*> owner;
    for (const FormatDesc* row = pixel::AllFormatsBegin(); row != pixel::AllFormatsEnd(); ++row) {
      const FormatNumbers& numbers = row->*container->numbers;
      for (const std::uint32_t number : {numbers.plain, numbers.srgb}) {
        if (number == 0) continue;
        const auto [it, fresh] = owner.emplace(number, row);
        if (!fresh) {
          EXPECT_TRUE(row->premultiplied || it->second->premultiplied)
              << container->name << " " << number << " names " << it->second->name << " and " << row->name;
        }
      }
    }
    EXPECT_EQ(container->find(0), std::nullopt) << container->name;
  }
  EXPECT_EQ(pixel::FindFormatByDxgi(94), std::nullopt) << "BC6H_TYPELESS: no format of the table";
  EXPECT_EQ(pixel::FindFormatByDxgi(95)->row->code, pixel::kFormatBc6h);
  EXPECT_EQ(pixel::FindFormatByVk(144)->row->code, pixel::kFormatBc6hSf);
  EXPECT_EQ(pixel::FindAnyFormat(D3DFMT_P8)->dxgi.plain, 0u) << "a DX10 header carries no palette";
  EXPECT_EQ(pixel::FindAnyFormat(D3DFMT_X8R8G8B8)->vk.plain, 0u) << "Vulkan has no padded 8-bit format";
}

class EveryRowOfAll : public testing::TestWithParam<FormatDesc> {};

// Bump rows hold signed vectors; the float rows floats, signed or not; every other row unsigned data
// from 0 to 1.
TEST_P(EveryRowOfAll, ValueKindFollowsTheClass) {
  using enum pixel::ValueKind;
  const std::map<std::string_view, pixel::ValueKind> floatRows = {{"RGBA16F", kSfloat},    {"RGBA32F", kSfloat},
                                                                  {"R11G11B10F", kUfloat}, {"RGB9E5", kUfloat},
                                                                  {"BC6H", kUfloat},       {"BC6H_SF", kSfloat}};
  const FormatDesc& row = GetParam();
  const auto floatRow = floatRows.find(row.name);
  const pixel::ValueKind expected = floatRow != floatRows.end()            ? floatRow->second
                                    : row.formatClass == pixel::kClassBump ? kSnorm
                                                                           : kUnorm;
  EXPECT_EQ(row.valueKind, expected);
}

// Exactly the block rows other than ASTC's name a BCn encoder, of their block size; only 1-bit alpha takes another
// encoder for translucent surfaces; premultiplied rows are block rows with a straight twin.
TEST_P(EveryRowOfAll, BlockRowsNameTheirEncoders) {
  const FormatDesc& row = GetParam();
  if (pixel::Bc6hSignOf(row)) {  // the BC6H rows have their own encoder (bcn/bc6h.h)
    EXPECT_EQ(row.block.bytes, bcn::kBc6hBlockBytes);
    EXPECT_FALSE(row.bcn.has_value());
    return;
  }
  ASSERT_EQ(row.bcn.has_value(), row.storage == pixel::FormatStorage::kBlock && !pixel::IsAstc(row))
      << "every block row but ASTC's (the astc layer's) names its BCn encoder";
  if (!row.bcn) {
    EXPECT_FALSE(row.premultiplied);
    return;
  }
  EXPECT_EQ(row.block.bytes, bcn::BlockBytes(row.bcn->opaque));
  EXPECT_EQ(row.block.bytes, bcn::BlockBytes(row.bcn->translucent));
  EXPECT_EQ(row.bcn->translucent != row.bcn->opaque, row.alphaBits == 1);
  if (row.premultiplied) {
    bool straightTwin = false;
    for (const FormatDesc& other : AllRows())
      straightTwin = straightTwin || (!other.premultiplied && other.bcn && other.bcn->opaque == row.bcn->opaque &&
                                      other.alphaBits == row.alphaBits);
    EXPECT_TRUE(straightTwin);
  }
}

// A row has a descriptor exactly when it has a VkFormat; packed rows take their samples from their
// channel layout, block rows list them.
TEST_P(EveryRowOfAll, DescriptorFactsGoWithTheVkFormat) {
  const FormatDesc& row = GetParam();
  EXPECT_EQ(row.dfd.model != pixel::DfdModel::kNoDescriptor, row.vk.plain != 0);
  if (row.vk.plain == 0) return;
  if (row.storage == pixel::FormatStorage::kPacked) {
    EXPECT_EQ(row.dfd.model, pixel::DfdModel::kRgbsda);
    EXPECT_EQ(row.dfd.blockSamples, 0u);
    EXPECT_TRUE(pixel::plain_layouts::FindLayout(row.code) != nullptr || pixel::IsFloatTexelFormat(row.code));
  } else if (pixel::Bc6hSignOf(row)) {
    EXPECT_EQ(row.dfd.model, pixel::DfdModel::kBc6h);
    EXPECT_EQ(row.dfd.blockSamples, 1u);
  } else if (pixel::IsAstc(row)) {
    // ASTC: one 128-bit sample of channel 0 whatever the block's texels.
    EXPECT_EQ(row.dfd.blockSamples, 1u);
    EXPECT_EQ(row.dfd.channels[0], 0u);
    EXPECT_EQ(row.block.bytes, 16u);
  } else {
    ASSERT_TRUE(row.bcn.has_value());
    EXPECT_EQ(static_cast<std::uint32_t>(row.dfd.model), 127 + Family(row.bcn->opaque)) << "BC1A is 128, then BC2 ...";
    EXPECT_GE(row.dfd.blockSamples, 1u);
    EXPECT_LE(row.dfd.blockSamples, row.dfd.channels.size());
    EXPECT_EQ(row.block.bytes * 8 % row.dfd.blockSamples, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(AllRows, EveryRowOfAll, testing::ValuesIn(AllRows()),
                         [](const testing::TestParamInfo<FormatDesc>& info) { return std::string(info.param.name); });

// ---- descriptor samples against the KTX reference's worked descriptors ----

struct Sample {
  std::uint32_t channel, bitOffset, bitLength;
  bool operator==(const Sample&) const = default;
};

// The samples the table gives a row by the rule of format_table.h (DfdFacts).
std::vector<Sample> SamplesOf(const FormatDesc& row) {
  std::vector<Sample> samples;
  if (row.dfd.blockSamples != 0) {
    const std::uint32_t bits = row.block.bytes * 8 / row.dfd.blockSamples;
    for (std::uint32_t i = 0; i < row.dfd.blockSamples; ++i) samples.push_back({row.dfd.channels[i], i * bits, bits});
    return samples;
  }
  const pixel::plain_layouts::Layout& layout = *pixel::plain_layouts::FindLayout(row.code);
  const std::uint32_t alphaChannel = row.formatClass == pixel::kClassLuminance ? 1 : 15;
  const std::pair<pixel::plain_layouts::Field, std::uint32_t> fields[] = {
      {layout.r, 0}, {layout.g, 1}, {layout.b, 2}, {layout.a, alphaChannel}};
  for (const auto& [field, channel] : fields)
    if (field.bits != 0) samples.push_back({channel, field.shift, field.bits});
  std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.bitOffset < b.bitOffset; });
  return samples;
}

struct WorkedDescriptor {
  const char* name;
  std::uint32_t vk;
  pixel::DfdModel model;
  std::vector<Sample> samples;  // from the sample words of the worked descriptor
};

class WorkedDescriptors : public testing::TestWithParam<WorkedDescriptor> {};

TEST_P(WorkedDescriptors, AreWhatTheTableGives) {
  const WorkedDescriptor& c = GetParam();
  const std::optional<pixel::NumberedFormat> found = pixel::FindFormatByVk(c.vk);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->row->dfd.model, c.model);
  EXPECT_EQ(SamplesOf(*found->row), c.samples);
}

using enum pixel::DfdModel;
INSTANTIATE_TEST_SUITE_P(
    Reference, WorkedDescriptors,
    testing::Values(
        WorkedDescriptor{"R8G8B8A8_UNORM", 37, kRgbsda, {{0, 0, 8}, {1, 8, 8}, {2, 16, 8}, {15, 24, 8}}},
        WorkedDescriptor{"B8G8R8A8_UNORM", 44, kRgbsda, {{2, 0, 8}, {1, 8, 8}, {0, 16, 8}, {15, 24, 8}}},
        WorkedDescriptor{"R8_UNORM", 9, kRgbsda, {{0, 0, 8}}},
        WorkedDescriptor{"R8G8_UNORM", 16, kRgbsda, {{0, 0, 8}, {1, 8, 8}}},
        WorkedDescriptor{"R5G6B5_UNORM_PACK16", 4, kRgbsda, {{2, 0, 5}, {1, 5, 6}, {0, 11, 5}}},
        WorkedDescriptor{"A1R5G5B5_UNORM_PACK16", 8, kRgbsda, {{2, 0, 5}, {1, 5, 5}, {0, 10, 5}, {15, 15, 1}}},
        WorkedDescriptor{"A4R4G4B4_UNORM_PACK16", 1000340000, kRgbsda, {{2, 0, 4}, {1, 4, 4}, {0, 8, 4}, {15, 12, 4}}},
        WorkedDescriptor{"BC1_RGBA_UNORM_BLOCK", 133, kBc1a, {{1, 0, 64}}},
        WorkedDescriptor{"BC3_UNORM_BLOCK", 137, kBc3, {{15, 0, 64}, {0, 64, 64}}},
        WorkedDescriptor{"BC4_UNORM_BLOCK", 139, kBc4, {{0, 0, 64}}},
        WorkedDescriptor{"BC5_UNORM_BLOCK", 141, kBc5, {{0, 0, 64}, {1, 64, 64}}},
        WorkedDescriptor{"BC7_UNORM_BLOCK", 145, kBc7, {{0, 0, 128}}},
        WorkedDescriptor{"ASTC_4x4_UNORM_BLOCK", 157, kAstc, {{0, 0, 128}}},
        WorkedDescriptor{"ASTC_4x4_SRGB_BLOCK", 158, kAstc, {{0, 0, 128}}}),
    [](const testing::TestParamInfo<WorkedDescriptor>& info) { return std::string(info.param.name); });

// ---- the widest block row and rows still to come fit the table's shape and its storage helpers ----

// The ASTC 12 x 12 block row (16 bytes a block) of the table, and a 16-byte float pixel row, as the
// next formats will have it.
constexpr const FormatDesc& kAstc12x12 = pixel::format_rows::Row(pixel::kFormatAstc12x12);
constexpr FormatDesc kRgba32Float = {"R32G32B32A32_FLOAT",
                                     116,
                                     pixel::kClassColor,
                                     128,
                                     0,
                                     32,
                                     32,
                                     32,
                                     32,
                                     false,
                                     false,
                                     pixel::FormatStorage::kPacked,
                                     {1, 1, 16},
                                     false,
                                     pixel::ValueKind::kSfloat,
                                     {2, 0},
                                     {109, 0},
                                     {kRgbsda},
                                     std::nullopt,
                                     false,
                                     true};

static_assert(pixel::StorageRowBytes(kAstc12x12, 25) == 3 * 16);
static_assert(pixel::StorageRows(kAstc12x12, 12) == 1 && pixel::StorageRows(kAstc12x12, 13) == 2);
static_assert(pixel::StorageSliceBytes(kAstc12x12, 0xFFFFFFFFu, 0xFFFFFFFFu) ==
              std::uint64_t{357913942} * 357913942 * 16);
static_assert(pixel::StorageRowBytes(kRgba32Float, 0xFFFFFFFFu) == std::uint64_t{0xFFFFFFFFu} * 16);
static_assert(pixel::StorageSliceBytes(kRgba32Float, 7, 3) == 7 * 3 * 16);
static_assert(!pixel::StorageSliceBytes(kRgba32Float, 0xFFFFFFFFu, 0xFFFFFFFFu).has_value(), "2^68 bytes");

// The samples rule gives an ASTC block its one 128-bit sample.
TEST(WidestBlockRow, TakesItsDescriptorSamplesFromTheTable) {
  EXPECT_EQ(SamplesOf(kAstc12x12), (std::vector<Sample>{{0, 0, 128}}));
}

}  // namespace
