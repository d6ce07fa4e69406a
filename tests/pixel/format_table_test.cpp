#include "pixel/format_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "api/d3d8.h"

namespace {

std::function<bool(std::uint32_t)> Accepting(std::vector<std::uint32_t> codes) {
  return [codes](std::uint32_t c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); };
}

std::uint32_t Distance(std::uint32_t wanted, std::uint32_t candidate) {
  return FormatDistance(LookupFormat(wanted), LookupFormat(candidate));
}

TEST(FormatTable, HasTheListedRowsInOrderWithTheEndRowAfterThem) {
  const std::vector<std::uint32_t> order = {20, 21, 22, 23, 24, 40, 41, 25, 26, 27, 28, 29, 30, 50, 51,
                                            52, 60, 61, 62, 63, 64, 65, D3DFMT_UYVY, D3DFMT_YUY2,
                                            D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
  ASSERT_EQ(ListedFormatsEnd() - ListedFormatsBegin(), 29);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(ListedFormatsBegin()[i].code, order[i]) << i;
  EXPECT_EQ(D3DFMT_DXT1, 0x31545844u);
}

TEST(FormatTable, UnlistedCodesReadAsTheEndRow) {
  for (std::uint32_t code : {0u, 1u, 42u, 0xFFFFFFFFu, 0x31545845u}) {
    const FormatDesc& d = LookupFormat(code);
    EXPECT_EQ(d.code, 0u);
    EXPECT_EQ(d.bitsPerPixel, 32u);
    EXPECT_EQ(d.alphaBits + d.redBits + d.greenBits + d.blueBits, 32u);
    EXPECT_EQ(d.searchable, 0u);
    EXPECT_EQ(d.substitutable, 0u);
  }
}

TEST(FormatTable, NamesRoundTripForEveryListedRow) {
  std::set<std::string_view> seen;
  for (const FormatDesc* d = ListedFormatsBegin(); d != ListedFormatsEnd(); ++d) {
    const std::string_view name = FormatName(d->code);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_EQ(FormatFromName(name), d->code);
  }
  EXPECT_EQ(FormatName(21), "A8R8G8B8");
  EXPECT_EQ(FormatName(D3DFMT_DXT1), "DXT1");
  EXPECT_EQ(FormatName(0), "");
  EXPECT_EQ(FormatName(99), "");
  EXPECT_EQ(FormatFromName(""), std::nullopt);
  EXPECT_EQ(FormatFromName("a8r8g8b8"), std::nullopt);  // names are case-sensitive
  EXPECT_EQ(FormatFromName("A8R8G8B8 "), std::nullopt);
}

TEST(FormatDistance, FollowsThePenaltyOrder) {
  EXPECT_EQ(Distance(21, 22), 0x1000000u);               // alpha lost
  EXPECT_EQ(Distance(21, 26), 4u * 4 * 65536);           // four bits lost in four channels
  EXPECT_EQ(Distance(23, 22), 3u + 2 + 3);               // bits added
  EXPECT_EQ(Distance(23, 21), 256u + 3 + 2 + 3);         // a channel added
  EXPECT_EQ(Distance(D3DFMT_DXT1, 21), 15u);
  EXPECT_EQ(Distance(D3DFMT_DXT1, 25), 65536u);
  EXPECT_EQ(Distance(D3DFMT_DXT1, 23), 0x1000000u);
  EXPECT_EQ(Distance(21, 20), FORMATDIST_REJECT);        // R8G8B8 never substitutes
  EXPECT_EQ(Distance(21, D3DFMT_DXT1), FORMATDIST_REJECT);
  EXPECT_EQ(Distance(60, 21), FORMATDIST_REJECT);        // bump wanted, colour offered
  EXPECT_EQ(Distance(21, 60), FORMATDIST_REJECT);        // colour wanted, bump offered
  EXPECT_EQ(Distance(21, 50), FORMATDIST_REJECT);        // colour wanted, luminance offered
  EXPECT_EQ(Distance(41, 21), 0u);                       // palette wanted, colour offered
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
  EXPECT_EQ(ChooseFormat(c.requested, Accepting(c.accepted)), c.chosen) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedChoicesAndEdges, ChooseFormatCases,
    ::testing::Values(
        ChoiceCase{"alpha kept at the cost of depth", 21, {22, 26, 23}, 26},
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
  for (const FormatDesc* wanted = ListedFormatsBegin(); wanted != ListedFormatsEnd(); ++wanted) {
    const auto refuseExact = [&](std::uint32_t c) { return c != wanted->code; };
    const auto chosen = ChooseFormat(wanted->code, refuseExact);
    if (chosen) {
      EXPECT_NE(*chosen, wanted->code);
    }
    EXPECT_EQ(ChooseFormat(wanted->code, [](std::uint32_t) { return true; }), wanted->code);
  }
}

}  // namespace
