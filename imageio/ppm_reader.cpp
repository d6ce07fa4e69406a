// Portable pixmaps.
//
// Accepts: 'P3' (samples as decimal text) and 'P6' (samples as raw bytes, maximum up to 255),
// with '#' comments between the header numbers. Every pixel becomes X8R8G8B8 with each sample
// scaled as sample * 255 / maximum. Text samples above the maximum are clamped to 255.
// Refuses: other magics (the grey maps P2 and P5 included), zero or non-numeric header fields,
// numbers above 32 bits, headers announcing more pixels than the data could hold, images above
// the limits (image_limits.h), and data that ends before the last pixel. Text after the last
// sample is not looked at.
#include <cctype>

#include "api/d3d8.h"
#include "base/failure.h"
#include "imageio/image_memory.h"
#include "imageio/readers.h"

namespace imageio {

namespace {

enum PpmField : std::uint32_t { kWidth = 0, kHeight = 1, kMaximum = 2, kRed = 3, kGreen = 4, kBlue = 5 };

// Indexed by PpmField, for reasons.
constexpr const char* kFieldNames[] = {"width", "height", "maximum", "red sample", "green sample", "blue sample"};

struct PpmParse {
  const std::uint8_t* data;
  std::uint32_t size;
  std::uint32_t at;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t maximum = 255;
  std::uint64_t pixelCount = 0;
  std::uint64_t written = 0;
  std::uint32_t pixel = 0;

  std::uint32_t Remaining() const { return size - at; }
};

bool IsSpace(std::uint8_t c) { return std::isspace(c) != 0; }

// Scaled channel, computed in 64 bits; a sample above the maximum is clamped so it cannot spill
// into the neighbouring channel.
std::uint32_t Scale(std::uint32_t sample, std::uint32_t maximum) {
  const std::uint64_t scaled = std::uint64_t{sample} * 255 / maximum;
  return scaled > 255 ? 255 : static_cast<std::uint32_t>(scaled);
}

// Decimal digits up to the next white space or the end; nullopt on another byte or above 32 bits,
// with the reason recorded.
std::optional<std::uint32_t> ReadNumber(PpmParse& p, std::uint32_t field) {
  std::uint64_t value = 0;
  while (p.at < p.size && !IsSpace(p.data[p.at])) {
    const std::uint8_t c = p.data[p.at++];
    if (c < '0' || c > '9') {
      base::Fail(E_FAIL, base::FailureKind::BadData, "PPM: byte 0x%02X inside the %s is not a digit", c,
                 kFieldNames[field]);
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
    if (value > 0xFFFFFFFFu) {
      base::Fail(E_FAIL, base::FailureKind::OverLimit, "PPM: the %s does not fit in 32 bits", kFieldNames[field]);
      return std::nullopt;
    }
  }
  return static_cast<std::uint32_t>(value);
}

HRESULT StartPixels(LoadedImage& image, PpmParse& p) {
  p.pixelCount = std::uint64_t{p.width} * p.height;
  // Every pixel takes at least three bytes in either mode.
  if (3 * p.pixelCount > p.Remaining())
    return base::Fail(E_FAIL, base::FailureKind::BadData, "PPM: %u x %u pixels need more than the %u bytes left",
                      p.width, p.height, p.Remaining());
  const std::optional<std::uint32_t> pitch = CheckedPitch(std::uint64_t{p.width} * 4, 1);
  if (!pitch)
    return base::Fail(E_FAIL, base::FailureKind::OverLimit, "PPM: a row of %u pixels takes more than 4 GiB", p.width);
  image.format = D3DFMT_X8R8G8B8;
  return AllocatePixels(image, p.width, p.height, *pitch, "PPM");
}

HRESULT RefuseShortData(const PpmParse& p) {
  if (p.pixelCount == 0) return base::Fail(E_FAIL, base::FailureKind::BadData, "PPM: file ends inside the header");
  return base::Fail(E_FAIL, base::FailureKind::BadData, "PPM: file ends after %llu of %llu pixels",
                    static_cast<unsigned long long>(p.written), static_cast<unsigned long long>(p.pixelCount));
}

void PutPixel(LoadedImage& image, PpmParse& p) { StoreLE32(image.pixels + 4 * p.written++, p.pixel); }

HRESULT ReadRawSamples(LoadedImage& image, PpmParse& p) {
  if (p.maximum > 255)
    return base::Fail(E_FAIL, base::FailureKind::Unsupported,
                      "PPM: raw samples with maximum %u (two bytes each) are not supported", p.maximum);
  if (p.Remaining() > 1 && p.data[p.at] == '\r') ++p.at;
  if (p.Remaining() > 0) ++p.at;  // the one white-space byte behind the maximum
  while (p.Remaining() >= 3 && p.written < p.pixelCount) {
    const std::uint8_t* rgb = p.data + p.at;
    p.pixel =
        0xFF000000u | (Scale(rgb[0], p.maximum) << 16) | (Scale(rgb[1], p.maximum) << 8) | Scale(rgb[2], p.maximum);
    PutPixel(image, p);
    p.at += 3;
  }
  return p.written == p.pixelCount ? S_OK : RefuseShortData(p);
}

}  // namespace

HRESULT ReadPpm(LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  if (size < 2 || data[0] != 'P' || (data[1] != '3' && data[1] != '6')) return E_FAIL;  // not a pixmap
  const bool raw = data[1] == '6';
  PpmParse p{data, size, 2};
  if (p.Remaining() == 0) return RefuseShortData(p);
  std::uint32_t field = kWidth;
  while (p.Remaining() > 0) {
    if (raw && field == kRed) return ReadRawSamples(image, p);
    const std::uint8_t c = data[p.at];
    if (IsSpace(c)) {
      ++p.at;
      continue;
    }
    if (c == '#') {
      while (p.at < size && data[p.at] != '\n') ++p.at;
      if (p.at == size) return base::Fail(E_FAIL, base::FailureKind::BadData, "PPM: file ends inside a comment");
      ++p.at;
      continue;
    }
    const std::optional<std::uint32_t> number = ReadNumber(p, field);
    if (!number) return E_FAIL;  // ReadNumber recorded why
    switch (field) {
      case kWidth:
      case kHeight:
      case kMaximum:
        if (*number == 0) return base::Fail(E_FAIL, base::FailureKind::BadData, "PPM: the %s is 0", kFieldNames[field]);
        if (field == kWidth) p.width = *number;
        if (field == kMaximum) p.maximum = *number;
        if (field == kHeight) {
          p.height = *number;
          const HRESULT hr = StartPixels(image, p);
          if (FAILED(hr)) return hr;
        }
        break;
      case kRed: p.pixel = 0xFF000000u | (Scale(*number, p.maximum) << 16); break;
      case kGreen: p.pixel |= Scale(*number, p.maximum) << 8; break;
      case kBlue:
        p.pixel |= Scale(*number, p.maximum);
        PutPixel(image, p);
        if (p.written == p.pixelCount) return S_OK;
        field = kMaximum;  // the next sample is the red of the next pixel
        break;
    }
    ++field;
  }
  return RefuseShortData(p);
}

}  // namespace imageio
