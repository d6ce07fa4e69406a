// Small files whose headers claim huge images, as an attacker writes them: each is a few hundred
// bytes to a few KiB, and a reader that believed its header would allocate gigabytes.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/dds_header.h"
#include "tests/support/image_bytes.h"

namespace hostile {

// A BMP file of an 8-bit run-length bitmap of width x height (signed, as the header holds them)
// with a full colour table and a stream that ends the bitmap at once: 1080 bytes.
inline Bytes RunLengthBmp(std::int32_t width, std::int32_t height) {
  Bytes b = {'B', 'M'};
  Put32(b, 1080);
  Put32(b, 0);
  Put32(b, 14 + 40 + 1024);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  Put32(b, static_cast<std::uint32_t>(height));
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 1);  // BI_RLE8
  b.resize(14 + 40, 0);
  b.resize(14 + 40 + 1024, 0x40);  // 256 colours
  Append(b, {0, 1});               // end of bitmap
  return b;
}

// A DDS header followed by `dataBytes` bytes. caps2 0xFE00 makes it a complete cube map.
inline Bytes Dds(std::uint32_t width, std::uint32_t height, std::uint32_t mipCount, std::uint32_t fourCc,
                 std::uint32_t caps2, std::size_t dataBytes) {
  DdsTestHeader header;
  header.flags = 0x21007;  // and the mip count
  header.height = height, header.width = width, header.mipMapCount = mipCount;
  header.pixelFormatFlags = kDdsFourCcFlag, header.fourCc = fourCc;
  header.caps = 0x401008, header.caps2 = caps2;
  Bytes b = DdsHeaderBytes(header);
  b.resize(128 + dataBytes, 0x55);
  return b;
}

inline constexpr std::uint32_t kDxt1 = 0x31545844;  // 'DXT1'
inline constexpr std::uint32_t kCubeMap = 0xFE00;

// Bytes of a DXT1 level of width x height: 8 per block of 4 x 4.
inline std::size_t Dxt1LevelBytes(std::uint32_t width, std::uint32_t height) {
  return std::size_t{(width + 3) / 4} * ((height + 3) / 4) * 8;
}

// Bytes of a full DXT1 chain from width x height down to 1 x 1.
inline std::size_t Dxt1ChainBytes(std::uint32_t width, std::uint32_t height) {
  std::size_t total = 0;
  for (;;) {
    total += Dxt1LevelBytes(width, height);
    if (width == 1 && height == 1) return total;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
}

// The PNG chunk checksum (CRC-32 of type and data), bit by bit.
inline std::uint32_t PngCrc(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline void PutBigEndian32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) Put8(b, v >> shift);
}

// A chunk of the type and data with its length and checksum.
inline void PutPngChunk(Bytes& b, const char* type, const Bytes& data) {
  PutBigEndian32(b, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = b.size();
  Append(b, Bytes(type, type + 4));
  Append(b, data);
  PutBigEndian32(b, PngCrc(b.data() + typeAt, b.size() - typeAt));
}

// A PNG signature, an 8-bit RGBA IHDR of width x height, an empty IDAT chunk and the end chunk:
// no pixel data at all.
inline Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian32(header, width);
  PutBigEndian32(header, height);
  Append(header, {8, 6, 0, 0, 0});
  PutPngChunk(b, "IHDR", header);
  PutPngChunk(b, "IDAT", {});
  PutPngChunk(b, "IEND", {});
  return b;
}

// A baseline JPEG frame header of width x height with one component, and a scan header.
inline Bytes JpegFrame(std::uint16_t width, std::uint16_t height) {
  return Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0,    11,   8,    static_cast<std::uint8_t>(height >> 8),
               static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(width), 1, 1, 0x11, 0, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0};
}

// A run-length true-colour TGA of width x height, 32 bits, with one run packet per 128 pixels
// of its first row only (enough data for a single row).
inline Bytes RunLengthTga(std::uint16_t width, std::uint16_t height) {
  Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, width);
  Put16(b, height);
  Append(b, {32, 0x20});
  for (std::uint32_t x = 0; x < width; x += 128) Append(b, {0xFF, 1, 2, 3, 4});
  return b;
}

// A raw PPM header of width x height with three bytes of samples.
inline Bytes PpmHeader(std::uint32_t width, std::uint32_t height) {
  return Text("P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n\x01\x02\x03");
}

}  // namespace hostile
