// DDS textures, decoded in place.
//
// Accepts: plain textures and complete cube maps (all six faces), each face with its mip chain,
// in DXT1 to DXT5 (by FourCC, whatever the flags say) or the six RGB layouts of kRgbFormats.
// Every level record points straight into the caller's bytes; nothing is copied.
// Refuses: a missing magic or a short header, partial cube maps, other pixel formats, a width or
// height of 0 or above 2^31 - 1, sizes above the limits (image_limits.h), pitches beyond 32
// bits, and levels the data does not hold. A mip count beyond the full chain is capped at it:
// the surplus levels (all 1 x 1) must be in the file, as every face follows them, but get no
// records. Bytes after the last level are ignored. Only these header fields decide anything: height, width,
// mip count, pixel format flags, FourCC, bit count, green and alpha masks, second caps word.
#include <algorithm>
#include <bit>
#include <new>

#include "api/d3d8.h"
#include "base/failure.h"
#include "imageio/dds_layout.h"
#include "imageio/image_memory.h"
#include "imageio/readers.h"
#include "pixel/format_table.h"

namespace imageio {

namespace {

constexpr std::uint32_t kFlagsRgb = kDdpfRgb;
constexpr std::uint32_t kFlagsRgbAlpha = kDdpfRgb | kDdpfAlphaPixels;
constexpr std::uint32_t kAnyMask = 0xFFFFFFFFu;  // the rule does not look at this mask

struct RgbFormatRule {
  std::uint32_t flags, bitCount, greenMask, alphaMask;
  D3DFORMAT format;
};

// First matching rule wins.
constexpr RgbFormatRule kRgbFormats[] = {
    // flags          bits  green     alpha       format
    {kFlagsRgbAlpha, 32, kAnyMask, 0xFF000000, D3DFMT_A8R8G8B8},
    {kFlagsRgb, 32, kAnyMask, kAnyMask, D3DFMT_X8R8G8B8},
    {kFlagsRgb, 16, 0x7E0, kAnyMask, D3DFMT_R5G6B5},
    {kFlagsRgb, 16, 0x3E0, kAnyMask, D3DFMT_X1R5G5B5},
    {kFlagsRgbAlpha, 16, kAnyMask, 0x8000, D3DFMT_A1R5G5B5},
    {kFlagsRgbAlpha, 16, kAnyMask, 0xF000, D3DFMT_A4R4G4B4},
};

constexpr D3DFORMAT kFourCcFormats[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};

bool Matches(std::uint32_t rule, std::uint32_t value) { return rule == kAnyMask || rule == value; }

std::uint32_t ChooseDdsFormat(const DdsPixelFormat& pf) {
  for (D3DFORMAT code : kFourCcFormats)
    if (pf.fourCc == code) return code;
  for (const RgbFormatRule& rule : kRgbFormats)
    if (rule.flags == pf.flags && rule.bitCount == pf.bitCount && Matches(rule.greenMask, pf.masks[1]) &&
        Matches(rule.alphaMask, pf.masks[3]))
      return rule.format;
  return 0;
}

// The refusal for a pixel format ChooseDdsFormat does not know: its FourCC as text when it has
// one, else its flags and bit count.
HRESULT RefusePixelFormat(const DdsPixelFormat& pf) {
  const std::uint32_t fourCc = pf.fourCc;
  bool printable = fourCc != 0;
  char text[5] = {};
  for (int i = 0; i < 4; ++i) {
    text[i] = static_cast<char>(fourCc >> (8 * i));
    printable = printable && text[i] >= 0x20 && text[i] < 0x7F;
  }
  if (printable) return base::Fail(E_FAIL, base::FailureKind::Unsupported, "DDS: FourCC '%s' is not supported", text);
  return base::Fail(E_FAIL, base::FailureKind::Unsupported,
                    "DDS: pixel format with flags 0x%X and %u bits is not supported", pf.flags, pf.bitCount);
}

// Levels of a full chain for a top level of width x height: down to 1 x 1.
std::uint32_t FullChainLevels(std::uint32_t width, std::uint32_t height) {
  return static_cast<std::uint32_t>(std::bit_width(width > height ? width : height));
}

HRESULT RefuseMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t mipCount) {
  return base::Fail(E_FAIL, base::FailureKind::BadData, "DDS: mip count %u exceeds the size (%u x %u has %u level(s))",
                    mipCount, width, height, FullChainLevels(width, height));
}

}  // namespace

HRESULT ReadDds(LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  if (!HasDdsMagic(data, size)) return E_FAIL;  // not a DDS file
  if (size < kDdsHeaderEnd)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "DDS: file ends inside the header (%u of 128 bytes)", size);
  const DdsHeaderFields header = ReadDdsHeader(data);
  const std::uint32_t height = header.height, width = header.width;
  if (width == 0 || height == 0)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "DDS: size %u x %u has no pixels", width, height);
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF)
    return base::Fail(E_FAIL, base::FailureKind::OverLimit, "DDS: %u x %u pixels exceed the largest side, 2147483647",
                      width, height);
  image.left = image.top = 0;
  image.right = static_cast<std::int32_t>(width);
  image.bottom = static_cast<std::int32_t>(height);

  const std::uint32_t cubeBits = header.caps2 & kDdsCaps2AllFaces;
  if (cubeBits != 0 && cubeBits != kDdsCaps2AllFaces)
    return base::Fail(E_FAIL, base::FailureKind::Unsupported,
                      "DDS: cube map with only %d of its 6 faces is not supported", std::popcount(cubeBits));
  const std::uint32_t faces = cubeBits == 0 ? 1 : 6;
  const std::uint32_t mipCount = header.mipMapCount;
  const std::uint32_t storedLevels = mipCount == 0 ? 1 : mipCount;
  // Levels past the 1 x 1 level are stored (each 1 x 1 again) but never read: the chain is
  // capped at its full length, and only their bytes are stepped over to reach the next face.
  const std::uint32_t levels = std::min(storedLevels, FullChainLevels(width, height));
  const std::uint64_t surplusLevels = storedLevels - levels;
  const std::uint32_t format = ChooseDdsFormat(header.pixelFormat);
  if (format == 0) return RefusePixelFormat(header.pixelFormat);
  // The top level has the longest rows; every level below fits wherever it fits.
  if (!CheckedPitch(pixel::StorageRowBytes(format, width), 1))
    return base::Fail(E_FAIL, base::FailureKind::OverLimit, "DDS: a row of level 0 takes more than 4 GiB");
  if (const HRESULT hr = CheckImageLimits("DDS", width, height, 0); FAILED(hr)) return hr;

  std::uint32_t offset = kDdsHeaderEnd;
  LoadedImage* faceHead = nullptr;
  for (std::uint32_t face = 0; face < faces; ++face) {
    std::uint32_t w = width, h = height;
    LoadedImage* previousLevel = nullptr;
    for (std::uint32_t level = 0; level < levels; ++level) {
      LoadedImage* record = &image;
      if (face > 0 || level > 0) {
        record = new (std::nothrow) LoadedImage;
        if (record == nullptr)
          return base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "DDS: no memory for the record of level %u",
                            level);
        // Linked at once, so the chain owns it on every later way out.
        (level == 0 ? faceHead->nextFace : previousLevel->nextLevel) = record;
      }
      if (level == 0) faceHead = record;
      previousLevel = record;

      const std::uint32_t pitch = *CheckedPitch(pixel::StorageRowBytes(format, w), 1);
      record->format = static_cast<std::int32_t>(format);
      PointIntoData(*record, data + offset, w, h, pitch);
      const std::uint64_t levelBytes = std::uint64_t{pitch} * pixel::StorageRows(format, h);
      if (levelBytes > size - offset)
        return base::Fail(E_FAIL, base::FailureKind::BadData, "DDS: file ends inside level %u of face %u", level, face);
      offset += static_cast<std::uint32_t>(levelBytes);
      if (level + 1 == levels && surplusLevels > 0) {  // the 1 x 1 level, repeated
        if (surplusLevels * levelBytes > size - offset) return RefuseMipCount(width, height, mipCount);
        offset += static_cast<std::uint32_t>(surplusLevels * levelBytes);
      }
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
  }
  return S_OK;
}

}  // namespace imageio
