// The OpenEXR reader on files the OpenEXR library writes here: scanline and tiled, half and float,
// RGBA, RGB, Y and YA, a data window away from the origin; read back equal. Then damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfStdIO.h>
#include <OpenEXR/ImfTiledOutputFile.h>

#include "imageio/any_image.h"
#include "imageio/hdr_readers.h"
#include "tests/support/image_bytes.h"

namespace {

// With 2 x 2 tiles, the 5 x 3 image needs 3 tile columns and 2 tile rows.
constexpr int kWidth = 5, kHeight = 3;  // 5 x 3 in tiles of 2 x 2: the last tiles are partial
// Box2i corners are inclusive, so the window runs from (3, -2) to (7, 0), which is 5 by 3 pixels.
const Imath::Box2i kWindow({3, -2}, {3 + kWidth - 1, -2 + kHeight - 1});

// Values every half holds exactly (so a half file reads back equal): negatives, a denormal, the
// largest half, and fractions.
float Value(int x, int y, int channel) {
  static const float kValues[] = {0.0f, 1.0f, -2.5f, 65504.0f, 0.000000059604645f, 0.333251953125f, 1000.5f, 7.0f};
  // All the terms are non-negative, so the index stays in 0..7. For example, x = 1, y = 1, channel
  // 0 gives 8 % 8 = 0, so the value is 0.0f.
  return kValues[(x * 3 + y * 5 + channel) % 8];
}

struct ExrCase {
  const char* name;
  const char* channels;  // one letter a channel: "RGBA", "RGB", "Y", "YA"
  Imf::PixelType type;
  bool tiled;
  Imf::Compression compression;
};

std::vector<std::string> ChannelNames(const char* letters) {
  std::vector<std::string> names;
  // Each letter becomes a one-character channel name, in order. The position of the letter is the
  // channel index that Value uses.
  for (const char* c = letters; *c != 0; ++c) names.emplace_back(1, *c);
  return names;
}

// The file the library writes for the case, with these channels: per channel, Value() at each pixel.
Bytes WriteExr(const ExrCase& c, const std::vector<std::string>& names) {
  Imf::Header header(kWindow, kWindow);
  header.compression() = c.compression;
  for (const std::string& name : names) header.channels().insert(name, Imf::Channel(c.type));
  // Both float and half copies are filled, and only the one matching the pixel type is used. Both
  // must outlive the write, because the slices point into them.
  std::vector<std::vector<float>> floats(names.size());
  std::vector<std::vector<Imath::half>> halves(names.size());
  Imf::FrameBuffer frame;
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        floats[i].push_back(Value(x, y, static_cast<int>(i)));
        halves[i].push_back(Imath::half(Value(x, y, static_cast<int>(i))));
      }
    const bool half = c.type == Imf::HALF;
    const void* base = half ? static_cast<const void*>(halves[i].data()) : floats[i].data();
    const std::size_t bytes = half ? sizeof(Imath::half) : sizeof(float);
    // Slice::Make takes the buffer as the first pixel of the data window. It uses one sample as
    // the x stride and one row of kWidth samples as the y stride.
    frame.insert(names[i], Imf::Slice::Make(c.type, base, kWindow, bytes, bytes * kWidth));
  }
  // The stream keeps the written file in memory, and str() hands it back for the reader.
  Imf::StdOSStream stream;
  if (c.tiled) {
    header.setTileDescription(Imf::TileDescription(2, 2, Imf::ONE_LEVEL));
    Imf::TiledOutputFile file(stream, header);
    file.setFrameBuffer(frame);
    // This writes every tile of the single level, including the partial ones at the right and
    // bottom edges.
    file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
  } else {
    Imf::OutputFile file(stream, header);
    file.setFrameBuffer(frame);
    file.writePixels(kHeight);
  }
  return Text(stream.str());
}

Bytes WriteExr(const ExrCase& c) { return WriteExr(c, ChannelNames(c.channels)); }

// What the reader should give: R, G, B from the channels of those names (Y into all three), A or 1.
std::vector<float> Expected(const ExrCase& c) {
  const std::string letters = c.channels;
  const auto channel = [&](char letter) { return static_cast<int>(letters.find(letter)); };
  std::vector<float> rgba;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      for (char letter : std::string("RGB")) {
        // A Y channel feeds R, G and B alike. A missing letter gives npos, which the cast turns
        // into -1, and that channel becomes 0.
        const int index = letters.find('Y') != std::string::npos ? channel('Y') : channel(letter);
        rgba.push_back(index >= 0 ? Value(x, y, index) : 0.0f);
      }
      // Without an A channel, alpha is 1. For example, "G" alone gives R 0, G Value(x, y, 0), B 0
      // and A 1.
      rgba.push_back(channel('A') >= 0 ? Value(x, y, channel('A')) : 1.0f);
    }
  return rgba;
}

class OpenExrRoundTrip : public testing::TestWithParam<ExrCase> {};

TEST_P(OpenExrRoundTrip, ReadsBackWhatTheLibraryWrote) {
  const Bytes file = WriteExr(GetParam());
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK) << LastReason();
  ASSERT_TRUE(image.linear.has_value());
  EXPECT_EQ(image.info.width, static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(image.info.height, static_cast<std::uint32_t>(kHeight));
  // Exact equality is safe here because every value in Value() is exact in half.
  EXPECT_EQ(image.linear->rgba, Expected(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Files, OpenExrRoundTrip,
                         testing::Values(ExrCase{"HalfRgbaScanlines", "RGBA", Imf::HALF, false, Imf::ZIP_COMPRESSION},
                                         ExrCase{"FloatRgbScanlines", "RGB", Imf::FLOAT, false, Imf::NO_COMPRESSION},
                                         ExrCase{"HalfYScanlinesPiz", "Y", Imf::HALF, false, Imf::PIZ_COMPRESSION},
                                         ExrCase{"FloatYaTiles", "YA", Imf::FLOAT, true, Imf::ZIPS_COMPRESSION},
                                         ExrCase{"HalfRgbTilesRle", "RGB", Imf::HALF, true, Imf::RLE_COMPRESSION},
                                         ExrCase{"FloatRgbaTiles", "RGBA", Imf::FLOAT, true, Imf::PIZ_COMPRESSION},
                                         ExrCase{"HalfGreenAloneScanlines", "G", Imf::HALF, false,
                                                 Imf::NO_COMPRESSION}),
                         [](const testing::TestParamInfo<ExrCase>& info) { return std::string(info.param.name); });

// The offset of a header attribute's value: name, NUL, type name, NUL, 4-byte size, then the value.
std::size_t AttributeValue(const Bytes& file, const std::string& name, const std::string& type) {
  std::string key = name;
  key.push_back('\0');
  key += type;
  key.push_back('\0');
  const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
  EXPECT_NE(at, file.end()) << name;
  // The returned position skips the key and the 4-byte size, and lands on the value's first byte.
  return static_cast<std::size_t>(at - file.begin()) + key.size() + 4;
}

Bytes WithDataWindowMaxX(std::int32_t maxX) {
  Bytes file = WriteExr({"", "RGB", Imf::HALF, false, Imf::NO_COMPRESSION});
  const std::size_t box = AttributeValue(file, "dataWindow", "box2i");
  // A box2i value is xMin, yMin, xMax, yMax, stored as little-endian 32-bit integers, so xMax
  // starts 8 bytes in.
  for (int i = 0; i < 4; ++i)
    file[box + 8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(maxX) >> (8 * i));
  return file;
}

Bytes WithChannels(const std::vector<std::string>& names) {
  // The empty letter string is unused, because the names are passed straight to WriteExr.
  return WriteExr({"", "", Imf::HALF, false, Imf::NO_COMPRESSION}, names);
}

struct DamagedCase {
  const char* name;
  Bytes file;
  // This is a prefix: the test checks that the reason starts with it.
  const char* reasonStart;
  base::FailureKind kind;
};

class OpenExrDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(OpenExrDamaged, IsRefusedWithItsReason) {
  imageio::AnyImage image;
  EXPECT_TRUE(FAILED(imageio::ReadAnyImage(GetParam().file, &image)));
  // rfind with position 0 can only find a match at 0, so comparing its result with 0 tests for a
  // prefix.
  EXPECT_EQ(std::string(base::LastFailure().reason).rfind(GetParam().reasonStart, 0), 0u) << LastReason();
  EXPECT_EQ(base::LastFailure().kind, GetParam().kind) << LastReason();
  // A failed read must leave the image without linear pixels.
  EXPECT_FALSE(image.linear.has_value());
}

Bytes Truncated(std::size_t keep) {
  Bytes file = WriteExr({"", "RGBA", Imf::HALF, false, Imf::ZIP_COMPRESSION});
  file.resize(keep);
  return file;
}

using enum base::FailureKind;

// CutBeforeThePixels drops the last 30 bytes of the file. DataWindowWiderThanTheLimit sets xMax to
// 20003 with xMin 3, a width of 20001 against the limit of 16384. DataWindowInverted puts xMax 0
// below xMin 3.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenExrDamaged,
    testing::Values(DamagedCase{"MagicAlone", Bytes{0x76, 0x2F, 0x31, 0x01}, "OpenEXR: ", BadData},
                    DamagedCase{"CutInsideTheHeader", Truncated(40), "OpenEXR: ", BadData},
                    DamagedCase{"CutBeforeThePixels",
                                Truncated(WriteExr({"", "RGBA", Imf::HALF, false, Imf::ZIP_COMPRESSION}).size() - 30),
                                "OpenEXR: the file ends early", BadData},
                    // The library's own width limit follows ours, so it refuses the header before allocating.
                    DamagedCase{"DataWindowWiderThanTheLimit", WithDataWindowMaxX(3 + 20000),
                                "OpenEXR: The width of the data window exceeds the maximum width of 16384", BadData},
                    DamagedCase{"DataWindowInverted", WithDataWindowMaxX(0), "OpenEXR: ", BadData},
                    DamagedCase{"LuminanceChroma", WithChannels({"Y", "RY", "BY"}),
                                "OpenEXR: luminance-chroma images (RY, BY channels) are not read", Unsupported},
                    DamagedCase{"NoColourChannel", WithChannels({"A", "Z"}),
                                "OpenEXR: the image has none of the channels R, G, B and Y", Unsupported}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

}  // namespace
