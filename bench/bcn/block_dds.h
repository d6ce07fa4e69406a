// A one-level DDS file around BCn blocks, for Pillow to decode and for the whole-process BC7 rows:
// the FourCC header, followed by a DX10 header when dxgiFormat is not 0 (BC7 is DXGI 98, which
// only the DX10 header can name). Bench-only; the product's DDS writer is imageio's.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/dds_header.h"

inline std::vector<std::uint8_t> BlockDds(const char* fourCC, std::uint32_t dxgiFormat, std::uint32_t width,
                                          std::uint32_t height, const std::vector<std::uint8_t>& blocks) {
  DdsTestHeader header;
  header.flags = kDdsBlockFlags;
  header.height = height, header.width = width;
  header.pitchOrLinearSize = static_cast<std::uint32_t>(blocks.size());
  header.pixelFormatFlags = kDdsFourCcFlag;
  std::memcpy(&header.fourCc, fourCC, 4);
  header.dxgiFormat = dxgiFormat;
  std::vector<std::uint8_t> file = DdsHeaderBytes(header);
  file.insert(file.end(), blocks.begin(), blocks.end());
  return file;
}
