// Radiance RGBE pictures (.hdr, .pic).
//
// Accepts: a header that starts with a "#?" line ("#?RADIANCE", "#?RGBE") and ends with an empty line;
// FORMAT=32-bit_rle_rgbe (the default) and FORMAT=32-bit_rle_xyze, whose CIE XYZ values are turned into
// linear sRGB (Rec. 709 primaries, D65 white) with the standard XYZ-to-sRGB matrix, colours outside
// sRGB keeping their negative components; the eight resolution lines ("-Y N +X M" and the other seven,
// each sign giving the direction of its axis, the first axis the scanlines'); scanlines flat, in
// old-style run lengths or in new-style run lengths, mixed freely. A pixel decodes the Radiance way,
// (m + 0.5) x 2^(E - 136) with E = 0 black; alpha is 1. EXPOSURE, COLORCORR, PRIMARIES and every other
// header line are ignored: values come as stored, as display programs read them.
// Refuses: a header without its empty line, a second or unknown FORMAT, a resolution line of any other
// shape, a side of 0 or a size above the limits (image_limits.h), data ending inside a scanline, a
// new-style scanline of another length than the image's, a packet of 0 bytes, a run or literal reaching
// past its component, and an old-style repeat before the scanline's first pixel or past its end (so a
// run-length bomb is refused, never expanded).
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>

#include "base/failure.h"
#include "imageio/hdr_readers.h"

namespace imageio {

namespace {

using enum base::FailureKind;
using namespace std::string_view_literals;

constexpr std::uint32_t kNewRunsMinLength = 8, kNewRunsMaxLength = 0x7FFF;
constexpr std::uint8_t kRunPacket = 128;  // a packet byte above this is a run of (byte - 128)

// 2^(E - 136) for every exponent byte (0 for E = 0, black): exact floats, normal from E = 10 up.
constexpr std::array<float, 256> MakeExponentScales() {
  std::array<float, 256> scales{};
  for (int e = 1; e < 256; ++e) {
    const int power = e - 136;
    const std::uint32_t bits = power >= -126 ? static_cast<std::uint32_t>(power + 127) << 23 : 1u << (power + 149);
    scales[static_cast<std::size_t>(e)] = std::bit_cast<float>(bits);
  }
  return scales;
}
constexpr std::array<float, 256> kExponentScales = MakeExponentScales();

// CIE XYZ to linear sRGB (IEC 61966-2-1), row by row.
constexpr float kXyzToSrgb[3][3] = {{3.2404542f, -1.5371385f, -0.4985314f},
                                    {-0.9692660f, 1.8760108f, 0.0415560f},
                                    {0.0556434f, -0.2040259f, 1.0572252f}};

class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }
  const std::uint8_t* Take(std::size_t count) {
    const std::uint8_t* taken = at_;
    at_ += count;
    return taken;
  }
  // The next line without its '\n' (and a '\r' before it), or false when no '\n' is left.
  bool Line(std::string_view* line) {
    if (Left() == 0) return false;  // (an empty file has no bytes for memchr to look at)
    const void* newline = std::memchr(at_, '\n', Left());
    if (newline == nullptr) return false;
    const auto* stop = static_cast<const std::uint8_t*>(newline);
    std::string_view text(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(stop - at_));
    if (text.ends_with('\r')) text.remove_suffix(1);
    *line = text;
    at_ = stop + 1;
    return true;
  }

 private:
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

struct Header {
  bool xyz = false;
};

HRESULT ReadHeader(Cursor& cursor, Header* header) {
  std::string_view line;
  if (!cursor.Line(&line) || !line.starts_with("#?"))
    return base::Fail(E_FAIL, BadData, "Radiance: the file does not start with a #? line");
  bool formatSeen = false;
  while (true) {
    if (!cursor.Line(&line)) return base::Fail(E_FAIL, BadData, "Radiance: the header has no empty line ending it");
    if (line.empty()) return S_OK;
    if (!line.starts_with("FORMAT=")) continue;
    if (formatSeen) return base::Fail(E_FAIL, BadData, "Radiance: the header has a second FORMAT line");
    formatSeen = true;
    std::string_view format = line.substr(7);
    while (!format.empty() && (format.back() == ' ' || format.back() == '\t')) format.remove_suffix(1);
    if (format == "32-bit_rle_xyze"sv) {
      header->xyz = true;
    } else if (format != "32-bit_rle_rgbe"sv) {
      return base::Fail(E_FAIL, Unsupported, "Radiance: FORMAT=%.*s is neither 32-bit_rle_rgbe nor 32-bit_rle_xyze",
                        static_cast<int>(std::min<std::size_t>(format.size(), 40)), format.data());
    }
  }
}

// One axis of the resolution line: "-Y 512".
struct Axis {
  char sign;  // '+' or '-'
  char name;  // 'X' or 'Y'
  std::uint32_t count;
};

bool TakeAxis(std::string_view* text, Axis* axis) {
  while (text->starts_with(' ')) text->remove_prefix(1);
  if (text->size() < 2 || ((*text)[0] != '+' && (*text)[0] != '-') || ((*text)[1] != 'X' && (*text)[1] != 'Y'))
    return false;
  axis->sign = (*text)[0];
  axis->name = (*text)[1];
  text->remove_prefix(2);
  if (!text->starts_with(' ')) return false;
  while (text->starts_with(' ')) text->remove_prefix(1);
  std::uint64_t count = 0;
  std::size_t digits = 0;
  for (; digits < text->size() && (*text)[digits] >= '0' && (*text)[digits] <= '9'; ++digits) {
    count = count * 10 + static_cast<std::uint32_t>((*text)[digits] - '0');
    if (count > 0xFFFFFFFFu) return false;
  }
  if (digits == 0) return false;
  axis->count = static_cast<std::uint32_t>(count);
  text->remove_prefix(digits);
  return true;
}

// Where the pixels of each stored scanline land: pixel p of scanline s goes to float index
// start + s x scanlineStep + p x pixelStep of the image (all within it, so signed arithmetic on
// indices, never on pointers).
struct Placement {
  std::uint32_t scanlines = 0, length = 0;
  std::int64_t start = 0, scanlineStep = 0, pixelStep = 0;
};

HRESULT ReadResolution(Cursor& cursor, FloatImage* image, Placement* placement) {
  std::string_view line;
  Axis slow{}, fast{};
  const bool parsed = cursor.Line(&line) && TakeAxis(&line, &slow) && TakeAxis(&line, &fast) &&
                      line.find_first_not_of(' ') == std::string_view::npos && slow.name != fast.name;
  if (!parsed) return base::Fail(E_FAIL, BadData, "Radiance: the resolution line is not of the form -Y N +X M");
  if (slow.count == 0 || fast.count == 0) return base::Fail(E_FAIL, BadData, "Radiance: the image has a side of 0");
  const Axis& x = slow.name == 'X' ? slow : fast;
  const Axis& y = slow.name == 'Y' ? slow : fast;
  if (const HRESULT hr = AllocateFloatImage(image, x.count, y.count, "Radiance"); FAILED(hr)) return hr;
  // Radiance's y axis points up: "-Y" walks down from the top row, "+Y" up from the bottom one.
  const std::int64_t width = x.count, height = y.count;
  const std::int64_t xStep = x.sign == '+' ? 4 : -4, yStep = y.sign == '-' ? 4 * width : -4 * width;
  const std::int64_t firstX = x.sign == '+' ? 0 : width - 1, firstY = y.sign == '-' ? 0 : height - 1;
  *placement = {slow.count, fast.count, (firstY * width + firstX) * 4, slow.name == 'Y' ? yStep : xStep,
                slow.name == 'Y' ? xStep : yStep};
  return S_OK;
}

HRESULT RefuseEnd(std::uint32_t scanline) {
  return base::Fail(E_FAIL, BadData, "Radiance: the file ends inside scanline %u", scanline);
}

// A new-style scanline after its four marker bytes: each component's packets, into planar bytes
// (all R, then all G, B, E).
HRESULT ReadNewRuns(Cursor& cursor, std::uint32_t scanline, std::uint32_t length, std::uint8_t* planes) {
  for (std::uint32_t component = 0; component < 4; ++component) {
    std::uint8_t* plane = planes + std::size_t{component} * length;
    for (std::uint32_t at = 0; at < length;) {
      if (cursor.Left() < 1) return RefuseEnd(scanline);
      const std::uint8_t packet = *cursor.Take(1);
      if (packet == 0) return base::Fail(E_FAIL, BadData, "Radiance: scanline %u has a packet of 0 bytes", scanline);
      const bool run = packet > kRunPacket;
      const std::uint32_t count = run ? packet - kRunPacket : packet;
      if (count > length - at)
        return base::Fail(E_FAIL, BadData, "Radiance: a %s in scanline %u reaches past the end of its component",
                          run ? "run" : "literal", scanline);
      if (cursor.Left() < (run ? 1 : count)) return RefuseEnd(scanline);
      if (run)
        std::memset(plane + at, *cursor.Take(1), count);
      else
        std::memcpy(plane + at, cursor.Take(count), count);
      at += count;
    }
  }
  return S_OK;
}

// A flat scanline, with old-style repeats: a pixel (1, 1, 1, n) repeats the one before it n times,
// the count shifted 8 bits further left for each repeat that follows another. Interleaved bytes.
HRESULT ReadFlatPixels(Cursor& cursor, std::uint32_t scanline, std::uint32_t length, std::uint8_t* pixels) {
  std::uint32_t shift = 0;
  for (std::uint32_t at = 0; at < length;) {
    if (cursor.Left() < 4) return RefuseEnd(scanline);
    const std::uint8_t* pixel = cursor.Take(4);
    if (pixel[0] != 1 || pixel[1] != 1 || pixel[2] != 1) {
      std::memcpy(pixels + std::size_t{at} * 4, pixel, 4);
      ++at;
      shift = 0;
      continue;
    }
    if (at == 0)
      return base::Fail(E_FAIL, BadData, "Radiance: scanline %u repeats a pixel before its first one", scanline);
    const std::uint64_t count = pixel[3] == 0 ? 0 : shift >= 32 ? ~std::uint64_t{0} : std::uint64_t{pixel[3]} << shift;
    if (count > length - at)
      return base::Fail(E_FAIL, BadData, "Radiance: a repeat in scanline %u reaches past its end", scanline);
    for (std::uint64_t k = 0; k < count; ++k, ++at)
      std::memcpy(pixels + std::size_t{at} * 4, pixels + (at - 1) * std::size_t{4}, 4);
    shift = shift >= 32 ? shift : shift + 8;
  }
  return S_OK;
}

bool StartsNewRuns(const Cursor& cursor, const std::uint8_t* next, std::uint32_t length) {
  return length >= kNewRunsMinLength && length <= kNewRunsMaxLength && cursor.Left() >= 4 && next[0] == 2 &&
         next[1] == 2 && next[2] < 128;
}

void StoreRgbe(const std::uint8_t* rgbe, float* out) {
  const float scale = kExponentScales[rgbe[3]];
  for (int c = 0; c < 3; ++c) out[c] = rgbe[3] == 0 ? 0.0f : (static_cast<float>(rgbe[c]) + 0.5f) * scale;
}

HRESULT ReadScanlines(Cursor& cursor, const Placement& placement, FloatImage* image) {
  const std::uint32_t length = placement.length;
  std::vector<std::uint8_t> bytes(std::size_t{length} * 4);  // within the limits already checked
  float* pixels = image->rgba.data();
  for (std::uint32_t s = 0; s < placement.scanlines; ++s) {
    const std::uint8_t* next = cursor.Take(0);
    const bool planar = StartsNewRuns(cursor, next, length);
    if (planar) {
      const std::uint32_t stated = std::uint32_t{next[2]} << 8 | next[3];
      if (stated != length)
        return base::Fail(E_FAIL, BadData, "Radiance: scanline %u says it holds %u pixels, not %u", s, stated, length);
      cursor.Take(4);
    }
    const HRESULT hr =
        planar ? ReadNewRuns(cursor, s, length, bytes.data()) : ReadFlatPixels(cursor, s, length, bytes.data());
    if (FAILED(hr)) return hr;
    const std::int64_t first = placement.start + std::int64_t{s} * placement.scanlineStep;
    for (std::uint32_t p = 0; p < length; ++p) {
      const std::uint8_t rgbe[4] = {bytes[planar ? p : p * 4], bytes[planar ? length + p : p * 4 + 1],
                                    bytes[planar ? 2 * std::size_t{length} + p : p * 4 + 2],
                                    bytes[planar ? 3 * std::size_t{length} + p : p * 4 + 3]};
      StoreRgbe(rgbe, pixels + first + std::int64_t{p} * placement.pixelStep);
    }
  }
  return S_OK;
}

void XyzToSrgb(FloatImage* image) {
  for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
    float* pixel = image->rgba.data() + i;
    const float xyz[3] = {pixel[0], pixel[1], pixel[2]};
    for (int c = 0; c < 3; ++c)
      pixel[c] = kXyzToSrgb[c][0] * xyz[0] + kXyzToSrgb[c][1] * xyz[1] + kXyzToSrgb[c][2] * xyz[2];
  }
}

}  // namespace

bool HasRadianceSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == '#' && bytes[1] == '?';
}

HRESULT ReadRadiance(std::span<const std::uint8_t> bytes, FloatImage* image) {
  Cursor cursor(bytes);
  Header header;
  Placement placement;
  if (const HRESULT hr = ReadHeader(cursor, &header); FAILED(hr)) return hr;
  if (const HRESULT hr = ReadResolution(cursor, image, &placement); FAILED(hr)) return hr;
  try {
    if (const HRESULT hr = ReadScanlines(cursor, placement, image); FAILED(hr)) return hr;
  } catch (const std::bad_alloc&) {
    return base::Fail(E_OUTOFMEMORY, OutOfMemory, "Radiance: not enough memory for a scanline");
  }
  if (header.xyz) XyzToSrgb(image);
  return S_OK;
}

}  // namespace imageio
