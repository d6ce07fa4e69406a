/*
 * Checks texture assembly and validation. An Rgba8Texture pairs a TextureShape with a list of
 * faces, and each face is a list of slice images (Rgba8Surface). AssembleCube takes six images and
 * builds a cube with one slice per face, keeping their order. CheckTexture throws CookError on a
 * malformed texture, and each case here pins the exact what() text. The messages name face counts
 * against the shape, non-square cube faces, mismatched image sizes, slices outside a volume and
 * pixel byte counts.
 */
#include "cook/texture.h"

#include <gtest/gtest.h>

#include <string>

#include "cook/cook_error.h"

namespace {

using cook::Rgba8Image;
using cook::TextureShape;

Rgba8Image Filled(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
  // The cast makes w * h * 4 a size_t product rather than a 32-bit one. The four bytes per pixel
  // match what CheckTexture expects, as the ShortPixels case below shows.
  return {w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, value)};
}

TEST(AssembleCube, KeepsTheFacesInTheirOrder) {
  std::vector<Rgba8Image> faces;
  // Each face is filled with its own index, so byte 0 of each face reveals where it ended up.
  for (std::uint8_t f = 0; f < 6; ++f) faces.push_back(Filled(4, 4, f));
  const cook::Rgba8Texture cube = cook::AssembleCube(std::move(faces));
  EXPECT_EQ(cube.shape, TextureShape::kCube);
  ASSERT_EQ(cube.faces.size(), 6u);
  for (std::uint8_t f = 0; f < 6; ++f) {
    // A cube face built by AssembleCube holds exactly one slice.
    ASSERT_EQ(cube.faces[f].size(), 1u);
    EXPECT_EQ(cube.faces[f][0].bytes[0], f);
  }
}

struct MalformedCase {
  const char* name;
  cook::Rgba8Texture texture;
  const char* error;
};

class MalformedTexture : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTexture, IsRefusedWithItsReason) {
  // The test passes only if a CookError is thrown. A normal return records "accepted", and an
  // exception of any other type is not caught here.
  try {
    cook::CheckTexture(GetParam().texture);
    ADD_FAILURE() << "accepted";
  } catch (const cook::CookError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().error);
  }
}

std::vector<cook::Rgba8Surface> SixFaces(std::uint32_t w, std::uint32_t h) {
  // One surface of one 1-valued image is copied into all six faces.
  return std::vector<cook::Rgba8Surface>(6, cook::Rgba8Surface{Filled(w, h, 1)});
}

// The expected counts are 6 faces for a cube and 1 for a plain texture. In size mismatches the
// message names the differing image first and the size of the earlier ones second. A 2 x 2 image
// needs 16 bytes, so 15 bytes fails with the rgba8 prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTexture,
    testing::Values(MalformedCase{"FiveFaces",
                                  {TextureShape::kCube, std::vector<cook::Rgba8Surface>(5, {Filled(2, 2, 0)})},
                                  "texture: 5 face(s) where the shape has 6"},
                    MalformedCase{"CubeNotSquare",
                                  {TextureShape::kCube, SixFaces(4, 2)},
                                  "texture: cube faces of 4 x 2 are not square"},
                    MalformedCase{"FacesOfTwoSizes",
                                  {TextureShape::kCube,
                                   {{Filled(2, 2, 0)},
                                    {Filled(2, 2, 0)},
                                    {Filled(2, 2, 0)},
                                    {Filled(4, 4, 0)},
                                    {Filled(2, 2, 0)},
                                    {Filled(2, 2, 0)}}},
                                  "texture: a 4 x 4 image beside a 2 x 2 one"},
                    MalformedCase{"SlicesOfAPlainTexture",
                                  {TextureShape::kPlain, {{Filled(2, 2, 0), Filled(2, 2, 0)}}},
                                  "texture: 2 slice(s) in a face that is not a volume"},
                    MalformedCase{"VolumeSlicesOfTwoSizes",
                                  {TextureShape::kVolume, {{Filled(2, 2, 0), Filled(2, 1, 0)}}},
                                  "texture: a 2 x 1 image beside a 2 x 2 one"},
                    MalformedCase{"ShortPixels",
                                  {TextureShape::kPlain, {{Rgba8Image{2, 2, std::vector<std::uint8_t>(15)}}}},
                                  "rgba8: 15 bytes for 2 x 2 pixels"},
                    MalformedCase{"NoFace", {TextureShape::kPlain, {}}, "texture: 0 face(s) where the shape has 1"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

}  // namespace
