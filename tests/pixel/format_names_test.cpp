// Format names as the tool's commands take them: any case, the BCn aliases, exact table names
// left to FormatFromName, and the nearest name for a mistyped one.
#include <string>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "pixel/format_names.h"

namespace {

struct LookupCase {
  const char* name;
  const char* typed;
  std::optional<std::uint32_t> code;
};

class FormatNameLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(FormatNameLookup, FindsTheRowIgnoringCase) {
  EXPECT_EQ(pixel::FindFormatByName(GetParam().typed, pixel::LegacyFormats()), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNameLookup,
    testing::Values(LookupCase{"TableName", "A8R8G8B8", D3DFMT_A8R8G8B8},
                    LookupCase{"LowerCase", "a8r8g8b8", D3DFMT_A8R8G8B8}, LookupCase{"MixedCase", "Dxt5", D3DFMT_DXT5},
                    LookupCase{"Bc1", "bc1", D3DFMT_DXT1}, LookupCase{"Bc2", "BC2", D3DFMT_DXT3},
                    LookupCase{"Bc3", "Bc3", D3DFMT_DXT5}, LookupCase{"Yuv", "yuy2", D3DFMT_YUY2},
                    LookupCase{"Bump", "w11v11u10", D3DFMT_W11V11U10}, LookupCase{"Empty", "", std::nullopt},
                    LookupCase{"Prefix", "DXT", std::nullopt}, LookupCase{"TrailingSpace", "DXT1 ", std::nullopt},
                    LookupCase{"NoLegacyRow", "BC4", std::nullopt},
                    // Folding is ASCII only: a dotless i is not an I.
                    LookupCase{"NonAsciiLetter", "A8R8G8B8\xC4\xB1", std::nullopt}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// The pipeline's rows are found only among all rows, under their names and BCn aliases.
TEST(FormatNameLookup, PipelineRowsAmongAllRows) {
  EXPECT_EQ(pixel::FindFormatByName("bc4", pixel::AllFormats()), std::optional<std::uint32_t>(pixel::kFormatAti1));
  EXPECT_EQ(pixel::FindFormatByName("ATI2", pixel::AllFormats()), std::optional<std::uint32_t>(pixel::kFormatAti2));
  EXPECT_EQ(pixel::FindFormatByName("Bc5", pixel::AllFormats()), std::optional<std::uint32_t>(pixel::kFormatAti2));
  EXPECT_EQ(pixel::FindFormatByName("a8b8g8r8", pixel::AllFormats()),
            std::optional<std::uint32_t>(pixel::kFormatA8B8G8R8));
  EXPECT_EQ(pixel::FindFormatByName("BC1", pixel::AllFormats()), std::optional<std::uint32_t>(D3DFMT_DXT1));
  EXPECT_EQ(pixel::FindFormatByName("BC5", pixel::LegacyFormats()), std::nullopt);
  EXPECT_EQ(pixel::NearestFormatName("BC6", pixel::AllFormats()), "BC1");
  EXPECT_EQ(pixel::NearestFormatName("ATI3", pixel::AllFormats()), "ATI1");
  EXPECT_EQ(pixel::FindFormatByName("bc7", pixel::AllFormats()), std::optional<std::uint32_t>(pixel::kFormatBc7));
  EXPECT_EQ(pixel::FindFormatByName("BC7", pixel::LegacyFormats()), std::nullopt);
  EXPECT_EQ(pixel::NearestFormatName("bc7u", pixel::AllFormats()), "BC7");
}

// Aliases apply only where their table name is among the rows given.
TEST(FormatNameLookup, AliasesFollowTheRowsGiven) {
  const std::span<const pixel::FormatDesc> rows = pixel::LegacyFormats();
  const auto dxt5 = std::find_if(rows.begin(), rows.end(), [](const pixel::FormatDesc& r) { return r.name == "DXT5"; });
  ASSERT_NE(dxt5, rows.end());
  const std::span<const pixel::FormatDesc> withoutDxt5(rows.begin(), dxt5);
  EXPECT_EQ(pixel::FindFormatByName("BC3", withoutDxt5), std::nullopt);
  EXPECT_EQ(pixel::FindFormatByName("BC1", withoutDxt5), std::optional<std::uint32_t>(D3DFMT_DXT1));
}

// The legacy lookup is not changed by the new one.
TEST(FormatNameLookup, FormatFromNameStaysExact) {
  EXPECT_EQ(pixel::FormatFromName("DXT1"), std::optional<std::uint32_t>(D3DFMT_DXT1));
  EXPECT_EQ(pixel::FormatFromName("dxt1"), std::nullopt);
  EXPECT_EQ(pixel::FormatFromName("BC1"), std::nullopt);
}

struct NearestCase {
  const char* name;
  const char* typed;
  const char* nearest;  // "" for no suggestion
};

class NearestFormatName : public testing::TestWithParam<NearestCase> {};

TEST_P(NearestFormatName, SuggestsTheClosestSpelling) {
  EXPECT_EQ(pixel::NearestFormatName(GetParam().typed, pixel::LegacyFormats()), GetParam().nearest);
}

INSTANTIATE_TEST_SUITE_P(Cases, NearestFormatName,
                         testing::Values(NearestCase{"OneLetterChanged", "A8R8G8B9", "A8R8G8B8"},
                                         NearestCase{"OneLetterMissing", "R5G6B", "R5G6B5"},
                                         NearestCase{"OneLetterMore", "X8R8G8B8X", "X8R8G8B8"},
                                         NearestCase{"CaseIgnored", "a8l9", "A8L8"},
                                         // Every DXT name is one change away: the first in table order wins.
                                         NearestCase{"TiesGoToTheTableOrder", "DXT6", "DXT1"},
                                         NearestCase{"AliasesAreOffered", "BC0", "BC1"},
                                         NearestCase{"TooFarForASuggestion", "RGBA", ""},
                                         NearestCase{"Nothing", "", ""}),
                         [](const testing::TestParamInfo<NearestCase>& info) { return std::string(info.param.name); });

}  // namespace
