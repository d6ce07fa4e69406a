// The DDS writer and the reader chain against each other. The input's first five bytes choose a
// format of the table, a size of up to 64 x 64, a level count and a pitch padding; the rest fills
// the levels (repeated as needed). The written file must read back through the whole chain: the
// eleven formats the DDS reader knows with their own format, and any file the chain accepts with
// the written size, levels and bytes. Any disagreement aborts, so the fuzzer keeps it.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "api/d3d8.h"
#include "imageio/dds_writer.h"
#include "imageio/loaded_image.h"
#include "pixel/format_table.h"

namespace {

constexpr std::size_t kChoiceBytes = 5;

constexpr std::uint32_t kReaderFormats[] = {D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,
                                            D3DFMT_DXT5,     D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                            D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};

bool ReaderKnows(std::uint32_t format) {
  return std::find(std::begin(kReaderFormats), std::end(kReaderFormats), format) != std::end(kReaderFormats);
}

struct SourceLevel {
  std::uint32_t width, height, rowBytes, rows, pitch;
  std::vector<std::uint8_t> bytes;  // rows `pitch` apart, the padding left as filled
};

[[noreturn]] void Disagree() { std::abort(); }

// Level `level` of the written chain against the record the reader made of it.
void Compare(const SourceLevel& source, const imageio::LoadedImage* record) {
  if (record == nullptr || record->right != static_cast<std::int32_t>(source.width) ||
      record->bottom != static_cast<std::int32_t>(source.height) || record->pitch < source.rowBytes)
    Disagree();
  for (std::uint32_t row = 0; row < source.rows; ++row)
    if (!std::equal(source.bytes.begin() + std::ptrdiff_t{row} * source.pitch,
                    source.bytes.begin() + std::ptrdiff_t{row} * source.pitch + source.rowBytes,
                    record->pixels + std::size_t{row} * record->pitch))
      Disagree();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size <= kChoiceBytes) return 0;
  const std::ptrdiff_t formats = pixel::ListedFormatsEnd() - pixel::ListedFormatsBegin();
  const std::uint32_t format = pixel::ListedFormatsBegin()[data[0] % formats].code;
  const std::uint32_t width = data[1] % 64u + 1, height = data[2] % 64u + 1, padding = data[4] % 8u;
  const std::uint32_t fullChain = std::max(std::bit_width(width), std::bit_width(height));
  const std::uint32_t levelCount = data[3] % fullChain + 1;
  const std::uint8_t* fill = data + kChoiceBytes;
  const std::size_t fillSize = size - kChoiceBytes;

  std::vector<SourceLevel> levels;
  std::size_t next = 0;
  for (std::uint32_t i = 0, w = width, h = height; i < levelCount;
       ++i, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u)) {
    SourceLevel level{
        w, h, static_cast<std::uint32_t>(pixel::StorageRowBytes(format, w)), pixel::StorageRows(format, h), 0, {}};
    level.pitch = level.rowBytes + padding;
    level.bytes.resize(std::size_t{level.pitch} * level.rows);
    for (std::uint8_t& byte : level.bytes) byte = fill[next++ % fillSize];
    levels.push_back(std::move(level));
  }
  std::vector<imageio::DdsLevel> views;
  for (const SourceLevel& level : levels) views.push_back({level.bytes.data(), level.pitch});
  PALETTEENTRY palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = {fill[i % fillSize], fill[(i + 1) % fillSize], fill[(i + 2) % fillSize], 0xFF};
  std::vector<std::uint8_t> file;
  if (!imageio::EncodeDds({format, width, height, views, palette}, &file).empty()) Disagree();  // every format writes

  imageio::LoadedImage image;
  imageio::ImageInfo info;
  const HRESULT hr = image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), &info);
  if (ReaderKnows(format) && (hr != S_OK || info.format != static_cast<std::int32_t>(format))) Disagree();
  if (hr != S_OK) return 0;
  if (info.mipLevels != levelCount || image.nextFace != nullptr) Disagree();
  const imageio::LoadedImage* record = &image;
  for (const SourceLevel& level : levels) {
    Compare(level, record);
    record = record->nextLevel;
  }
  return 0;
}
