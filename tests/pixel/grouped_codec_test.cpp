// The grouped-storage machinery of the pair and block codecs, driven with the tallest unit the
// format table admits: 12 x 12 pixels, each stored as one byte of its red, so every value can be
// checked in memory. Write-back points, partial units at the surface's edges and partial boxes.
#include "pixel/grouped_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 12;
constexpr pixel::BlockShape kUnit = {kSide, kSide, kSide* kSide};

// Unit k of a unit row holds pixel (row i, column j) at byte k * 144 + 12 i + j. Counts its writes.
struct RawUnits {
  int* writes;

  void Read(const std::uint8_t* units, std::uint32_t count, pixel::ColorValue* const* rows) const {
    for (std::uint32_t k = 0; k < count; ++k)
      for (std::uint32_t i = 0; i < kSide; ++i)
        for (std::uint32_t j = 0; j < kSide; ++j)
          rows[i][k * kSide + j] = {units[k * kUnit.bytes + i * kSide + j] / 255.0f, 0, 0, 1};
  }

  void Write(pixel::ColorValue* const* rows, std::uint32_t count, std::uint8_t* units) const {
    ++*writes;
    for (std::uint32_t k = 0; k < count; ++k)
      for (std::uint32_t i = 0; i < kSide; ++i)
        for (std::uint32_t j = 0; j < kSide; ++j)
          units[k * kUnit.bytes + i * kSide + j] = static_cast<std::uint8_t>(rows[i][k * kSide + j].r * 255.0f + 0.5f);
  }
};

// A 30 x 26 surface: three units across and down, the last ones partly outside.
struct UnitSurface {
  static constexpr std::uint32_t kWidth = 30, kHeight = 26, kUnitsAcross = 3;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kUnitsAcross * 3 * kUnit.bytes, 0x77);
  int writes = 0;

  std::unique_ptr<pixel::PixelCodec> Codec(std::uint32_t left, std::uint32_t top, std::uint32_t right,
                                           std::uint32_t bottom) {
    pixel::PixelBox box = pixel::SurfaceBox(bytes.data(), 0, kUnitsAcross * kUnit.bytes, kWidth, kHeight);
    box.left = left, box.top = top, box.right = right, box.bottom = bottom;
    return std::make_unique<pixel::GroupedCodec<RawUnits>>(box, kUnit, RawUnits{&writes});
  }
  std::uint8_t At(std::uint32_t x, std::uint32_t y) const {
    return bytes[(y / kSide) * kUnitsAcross * kUnit.bytes + (x / kSide) * kUnit.bytes + (y % kSide) * kSide +
                 x % kSide];
  }
};

std::uint8_t Pattern(std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(x * 7 + y * 3); }

void EncodeRows(pixel::PixelCodec& codec, std::uint8_t (*value)(std::uint32_t, std::uint32_t)) {
  std::vector<pixel::ColorValue> row(codec.width);
  for (std::uint32_t y = 0; y < codec.height; ++y) {
    for (std::uint32_t x = 0; x < codec.width; ++x) row[x] = {value(codec.left + x, codec.top + y) / 255.0f, 0, 0, 1};
    codec.EncodeRow(y, 0, row.data());
  }
}

TEST(GroupedCodec, WritesAUnitRowWhenTheNextBeginsAndTheLastWhenItGoes) {
  UnitSurface surface;
  std::unique_ptr<pixel::PixelCodec> codec = surface.Codec(0, 0, UnitSurface::kWidth, UnitSurface::kHeight);
  std::vector<pixel::ColorValue> row(UnitSurface::kWidth, pixel::ColorValue{1, 0, 0, 1});
  for (std::uint32_t y = 0; y < kSide; ++y) codec->EncodeRow(y, 0, row.data());
  EXPECT_EQ(surface.writes, 0);
  codec->EncodeRow(kSide, 0, row.data());
  EXPECT_EQ(surface.writes, 1);
  for (std::uint32_t y = kSide + 1; y < UnitSurface::kHeight; ++y) codec->EncodeRow(y, 0, row.data());
  EXPECT_EQ(surface.writes, 2);
  codec.reset();
  EXPECT_EQ(surface.writes, 3);
}

struct BoxCase {
  const char* name;
  std::uint32_t left, top, right, bottom;
};

class GroupedCodecBox : public testing::TestWithParam<BoxCase> {};

// The surface's edge units are read before they are encoded, so memory beyond the surface keeps
// its bytes; a later box that cuts units (across, down or both) leaves every pixel outside it as it
// was.
TEST_P(GroupedCodecBox, PixelsOutsideTheSurfaceAndTheBoxKeepTheirValues) {
  const BoxCase& c = GetParam();
  UnitSurface surface;
  EncodeRows(*surface.Codec(0, 0, UnitSurface::kWidth, UnitSurface::kHeight), Pattern);
  for (std::uint32_t y = 0; y < 3 * kSide; ++y)
    for (std::uint32_t x = 0; x < 3 * kSide; ++x) {
      const bool inside = x < UnitSurface::kWidth && y < UnitSurface::kHeight;
      ASSERT_EQ(surface.At(x, y), inside ? Pattern(x, y) : 0x77) << x << "," << y;
    }
  EncodeRows(*surface.Codec(c.left, c.top, c.right, c.bottom),
             [](std::uint32_t, std::uint32_t) -> std::uint8_t { return 255; });
  for (std::uint32_t y = 0; y < UnitSurface::kHeight; ++y)
    for (std::uint32_t x = 0; x < UnitSurface::kWidth; ++x) {
      const bool inBox = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
      EXPECT_EQ(surface.At(x, y), inBox ? 255 : Pattern(x, y)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, GroupedCodecBox,
                         testing::Values(BoxCase{"CutAcrossAndDown", 7, 5, 20, 15},
                                         BoxCase{"WholeUnitsAcrossCutDown", 12, 5, 24, 15},
                                         BoxCase{"WholeUnitsDownCutAcross", 3, 12, 22, 24},
                                         BoxCase{"OnePixel", 13, 13, 14, 14}),
                         [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(GroupedCodec, DecodesTheBoxFromItsUnits) {
  UnitSurface surface;
  EncodeRows(*surface.Codec(0, 0, UnitSurface::kWidth, UnitSurface::kHeight), Pattern);
  const int encoded = surface.writes;
  std::unique_ptr<pixel::PixelCodec> codec = surface.Codec(11, 10, 25, 26);
  std::vector<pixel::ColorValue> row(codec->width);
  for (std::uint32_t y = 0; y < codec->height; ++y) {
    codec->DecodeRow(y, 0, row.data());
    for (std::uint32_t x = 0; x < codec->width; ++x) EXPECT_EQ(row[x].r, Pattern(11 + x, 10 + y) / 255.0f);
  }
  codec.reset();
  EXPECT_EQ(surface.writes, encoded) << "decoding writes nothing back";
}

}  // namespace
