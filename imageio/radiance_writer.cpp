/*
 * Writes a float RGBA image as a Radiance RGBE file in memory. Rgbe packs each pixel into three
 * mantissas and a shared exponent byte. EncodeRadiance writes the header, then each scanline:
 * either flat 4-byte pixels, or the scanline's pixels split into four component planes that
 * AppendPackets run-length encodes one after another. Memory failure is reported as a sentence
 * rather than thrown.
 */
#include "imageio/radiance_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>

namespace imageio {

namespace {

// Widths outside 8 to 32767 cannot carry the two-byte width of the new-style scanline marker, so
// those scanlines are written flat.
constexpr std::uint32_t kNewRunsMinLength = 8, kNewRunsMaxLength = 0x7FFF;
constexpr std::uint32_t kLongestRun = 127, kLongestLiteral = 128, kShortestRun = 4;
constexpr float kSmallest = 1e-32f;

std::array<std::uint8_t, 4> Rgbe(const float* rgba) {
  const auto usable = [](float v) { return v > 0.0f && std::isfinite(v) ? v : 0.0f; };
  const float r = usable(rgba[0]), g = usable(rgba[1]), b = usable(rgba[2]);
  const float largest = std::max({r, g, b});
  // Black, negative, NaN and tiny pixels all become four zero bytes, since a zero exponent byte
  // reads back as black.
  if (largest <= kSmallest) return {0, 0, 0, 0};
  int exponent = 0;
  // The scale works out to 255.9999 / 2^exponent. For example, a largest value of 1.0 gives
  // fraction 0.5 and exponent 1, so its mantissa is floor(127.99995) = 127 and the exponent byte
  // is 129.
  const double fraction = std::frexp(static_cast<double>(largest), &exponent);
  // 255.9999 rather than 256: the largest component's mantissa never rounds up to 256.
  const double scale = fraction * 255.9999 / largest;
  const auto mantissa = [scale](float v) { return static_cast<std::uint8_t>(std::floor(v * scale)); };
  return {mantissa(r), mantissa(g), mantissa(b), static_cast<std::uint8_t>(exponent + 128)};
}

// One component of a new-style scanline: runs of 4 or more equal bytes, literals between them.
void AppendPackets(const std::uint8_t* bytes, std::uint32_t length, std::vector<std::uint8_t>* out) {
  // Each packet is either a run (byte 128 + count, then the value) or a literal (byte count, then
  // the bytes). A literal is never empty, because a position that starts no run of 4 is taken into
  // it.
  for (std::uint32_t at = 0; at < length;) {
    std::uint32_t run = 1;
    while (at + run < length && run < kLongestRun && bytes[at + run] == bytes[at]) ++run;
    if (run >= kShortestRun) {
      out->insert(out->end(), {static_cast<std::uint8_t>(128 + run), bytes[at]});
      at += run;
      continue;
    }
    // A literal up to the next run of 4 (or its longest).
    std::uint32_t end = at;
    // The literal stops just before the first byte that starts four equal bytes, so that run
    // becomes a packet of its own.
    while (end < length && end - at < kLongestLiteral) {
      std::uint32_t ahead = 1;
      while (end + ahead < length && ahead < kShortestRun && bytes[end + ahead] == bytes[end]) ++ahead;
      if (ahead >= kShortestRun) break;
      ++end;
    }
    out->push_back(static_cast<std::uint8_t>(end - at));
    out->insert(out->end(), bytes + at, bytes + end);
    at = end;
  }
}

}  // namespace

std::string EncodeRadiance(const FloatImage& image, std::vector<std::uint8_t>* file) {
  try {
    const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(image.height) + " +X " +
                               std::to_string(image.width) + "\n";
    std::vector<std::uint8_t> out(header.begin(), header.end());
    const std::uint32_t width = image.width;
    const bool runs = width >= kNewRunsMinLength && width <= kNewRunsMaxLength;
    // The planes buffer holds all of a scanline's red bytes, then its green, blue and exponent
    // bytes, which is the layout the run packets encode.
    std::vector<std::uint8_t> planes(std::size_t{width} * 4);
    for (std::uint32_t y = 0; y < image.height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::array<std::uint8_t, 4> pixel = Rgbe(image.Pixel(x, y));
        for (std::size_t c = 0; c < 4; ++c) {
          if (runs)
            planes[c * width + x] = pixel[c];
          else
            out.push_back(pixel[c]);
        }
      }
      if (!runs) continue;
      // The scanline marker is 2, 2, then the width's high and low bytes.
      out.insert(out.end(), {2, 2, static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width)});
      for (std::size_t c = 0; c < 4; ++c) AppendPackets(planes.data() + c * width, width, &out);
    }
    *file = std::move(out);
    return {};
  } catch (const std::bad_alloc&) {
    return "not enough memory for the Radiance file";
  }
}

}  // namespace imageio
