// A one-level DDS file around BCn blocks, for Pillow to decode and for the whole-process BC7 rows:
// the FourCC header, followed by a DX10 header when dxgiFormat is not 0 (BC7 is DXGI 98, which
// only the DX10 header can name). Bench-only; the product's DDS writer is imageio's.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<std::uint8_t> BlockDds(const char* fourCC, std::uint32_t dxgiFormat, std::uint32_t width,
                                          std::uint32_t height, const std::vector<std::uint8_t>& blocks) {
  std::vector<std::uint32_t> header(32, 0);
  header[0] = 0x20534444, header[1] = 124, header[2] = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000;
  header[3] = height, header[4] = width, header[5] = static_cast<std::uint32_t>(blocks.size());
  header[19] = 32, header[20] = 0x4;
  std::memcpy(&header[21], fourCC, 4);
  header[27] = 0x1000;
  if (dxgiFormat != 0) {
    const std::uint32_t dx10[5] = {dxgiFormat, 3, 0, 1, 0};  // format, 2D texture, flags, array size, alpha mode
    header.insert(header.end(), dx10, dx10 + 5);
  }
  std::vector<std::uint8_t> file(header.size() * 4 + blocks.size());
  std::memcpy(file.data(), header.data(), header.size() * 4);
  std::memcpy(file.data() + header.size() * 4, blocks.data(), blocks.size());
  return file;
}
