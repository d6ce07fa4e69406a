// The RGBA doors: the codec route for every format, and byte shuffles for the layouts whose
// channels are whole bytes.
#include "pixel/rgba_doors.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "astc/astc.h"
#include "base/unit_scale.h"
#include "pixel/format_rows.h"
#include "pixel/pixel_codec.h"
#include "pixel/plain_layouts.h"

namespace pixel {

namespace {

using plain_layouts::Field;
using plain_layouts::Kind;
using plain_layouts::Layout;

// ---- byte shuffles ----

constexpr int kFillZero = -1, kFillOpaque = -2;  // an output byte that no stored byte gives

// A field a shuffle can move: a whole unsigned byte.
constexpr bool WholeByte(const Field& f) { return f.bits == 8 && !f.isSigned && f.shift % 8 == 0; }

// The stored byte that gives an output channel, or the fill of a channel the format lacks.
constexpr int SourceByte(const Field& f, float fill) {
  if (f.bits != 0) return f.shift / 8;
  return fill == 1.0f ? kFillOpaque : kFillZero;
}

// Decoding needs every present field to be a whole byte and every missing one to fill 0 or 1;
// a luminance row gives its L byte to red, green and blue.
constexpr bool DecodesByShuffle(const Layout& l) {
  const Field fields[4] = {l.r, l.g, l.b, l.a};
  const float fills[4] = {l.fill.r, l.fill.g, l.fill.b, l.fill.a};
  for (int c = 0; c < 4; ++c) {
    if (fields[c].bits != 0 && !WholeByte(fields[c])) return false;
    if (fields[c].bits == 0 && fills[c] != 0.0f && fills[c] != 1.0f) return false;
  }
  return l.kind == Kind::kRgba || l.r.bits != 0;
}

// Encoding stores each present channel's byte; a luminance row weighs its channels, so it has none.
constexpr bool EncodesByShuffle(const Layout& l) {
  const Field fields[4] = {l.r, l.g, l.b, l.a};
  for (const Field& f : fields)
    if (f.bits != 0 && !WholeByte(f)) return false;
  return l.kind == Kind::kRgba;
}

template <std::size_t I>
struct Shuffle {
  static constexpr Layout L = plain_layouts::kLayouts[I];
  static constexpr std::uint32_t kBytes = format_rows::Row(L.code).bitsPerPixel / 8;
  static constexpr bool kLuminance = L.kind == Kind::kLuminance;
  static constexpr int kR = SourceByte(L.r, L.fill.r);
  static constexpr int kG = kLuminance ? kR : SourceByte(L.g, L.fill.g);
  static constexpr int kB = kLuminance ? kR : SourceByte(L.b, L.fill.b);
  static constexpr int kA = SourceByte(L.a, L.fill.a);

  static std::uint8_t Take(const std::uint8_t* pixel, int source) {
    return source >= 0 ? pixel[source] : source == kFillOpaque ? 255 : 0;
  }

  static void Decode(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::uint32_t n) {
    for (std::uint32_t x = 0; x < n; ++x, in += kBytes, out += 4) {
      out[0] = Take(in, kR);
      out[1] = Take(in, kG);
      out[2] = Take(in, kB);
      out[3] = Take(in, kA);
    }
  }

  // Bytes no field covers (the X of X8R8G8B8) are written 0, as the codec writes them.
  static void Encode(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::uint32_t n) {
    for (std::uint32_t x = 0; x < n; ++x, in += 4, out += kBytes) {
      std::uint8_t pixel[kBytes] = {};
      if constexpr (kR >= 0) pixel[kR] = in[0];
      if constexpr (kG >= 0) pixel[kG] = in[1];
      if constexpr (kB >= 0) pixel[kB] = in[2];
      if constexpr (kA >= 0) pixel[kA] = in[3];
      std::memcpy(out, pixel, kBytes);
    }
  }
};

using RowShuffle = void (*)(const std::uint8_t* in, std::uint8_t* out, std::uint32_t n);

struct ShuffleEntry {
  std::uint32_t code;
  RowShuffle decode;  // null: through the codec
  RowShuffle encode;
};

template <std::size_t... I>
constexpr auto MakeShuffles(std::index_sequence<I...>) {
  return std::array<ShuffleEntry, sizeof...(I)>{
      {{plain_layouts::kLayouts[I].code, DecodesByShuffle(plain_layouts::kLayouts[I]) ? &Shuffle<I>::Decode : nullptr,
        EncodesByShuffle(plain_layouts::kLayouts[I]) ? &Shuffle<I>::Encode : nullptr}...}};
}

constexpr auto kShuffles = MakeShuffles(std::make_index_sequence<plain_layouts::kLayouts.size()>());

const ShuffleEntry* FindShuffle(std::uint32_t code) {
  for (const ShuffleEntry& e : kShuffles)
    if (e.code == code) return &e;
  return nullptr;
}

// ---- the codec route ----

std::string FormatText(std::uint32_t format) {
  const FormatDesc* row = FindAnyFormat(format);
  return row != nullptr ? std::string(row->name) : "format " + std::to_string(format);
}

bool IsOrdered(const PixelBox& box) { return box.left <= box.right && box.top <= box.bottom && box.front <= box.back; }
constexpr char kInvertedBox[] = "the box's right, bottom or back lies before its left, top or front";

// Colour bytes do not become bump vectors, nor bump vectors colour bytes.
std::string RefuseSigned(const PixelBox& box) {
  const FormatDesc* row = FindAnyFormat(box.format);
  if (row != nullptr && row->valueKind == ValueKind::kSnorm)
    return std::string(row->name) + " holds bump vectors, not colours";
  return {};
}

// Calls visit(y, z, rowIndex) for every row of the box's work box, slice by slice.
template <class Visit>
void ForEachRow(const PixelBox& box, Visit visit) {
  const std::uint32_t height = box.bottom - box.top, depth = box.back - box.front;
  for (std::uint32_t z = 0; z < depth; ++z)
    for (std::uint32_t y = 0; y < height; ++y) visit(y, z, std::size_t{z} * height + y);
}

// A box's codec and a row of its values: the codec route.
struct CodecRow {
  std::unique_ptr<PixelCodec> codec;
  std::vector<ColorValue> values;
};

std::string OpenCodecRow(const PixelBox& box, CodecRow* out) {
  if (!IsOrdered(box)) return kInvertedBox;
  if (FindAnyFormat(box.format) == nullptr) return FormatText(box.format) + " is not in the format table";
  out->codec = CreatePixelCodec(box);
  if (out->codec == nullptr) return "not enough memory for the " + FormatText(box.format) + " codec";
  try {
    out->values.resize(box.right - box.left);
  } catch (const std::bad_alloc&) {
    return "not enough memory for a row of " + std::to_string(box.right - box.left) + " pixels";
  }
  return {};
}

// First byte of pixel (0, y) of slice z of a plain box.
const std::uint8_t* PlainRow(const PixelBox& box, std::uint32_t bytesPerPixel, std::uint32_t y, std::uint32_t z) {
  return static_cast<const std::uint8_t*>(box.bits) + std::size_t{box.front + z} * box.slicePitch +
         std::size_t{box.top + y} * box.rowPitch + std::size_t{box.left} * bytesPerPixel;
}

// The box's format takes a shuffle of this direction for this box: a keyed box decodes through the
// codec (the key acts there), a dithered one encodes through it.
RowShuffle ShuffleFor(const PixelBox& box, bool decode) {
  const ShuffleEntry* entry = FindShuffle(box.format);
  if (entry == nullptr) return nullptr;
  if (decode) return box.colorKey == 0 ? entry->decode : nullptr;
  return box.dither == 0 ? entry->encode : nullptr;
}

std::string ShuffleBox(const PixelBox& box, RowShuffle shuffle, bool decode, std::uint8_t* rgba, std::size_t stride) {
  if (!IsOrdered(box)) return kInvertedBox;
  const std::uint32_t bytes = FindAnyFormat(box.format)->bitsPerPixel / 8, width = box.right - box.left;
  ForEachRow(box, [&](std::uint32_t y, std::uint32_t z, std::size_t index) {
    auto* stored = const_cast<std::uint8_t*>(PlainRow(box, bytes, y, z));
    std::uint8_t* pixels = rgba + index * stride;
    if (decode)
      shuffle(stored, pixels, width);
    else
      shuffle(pixels, stored, width);
  });
  return {};
}

// A whole-surface block encoder (named in the refusal) over the box, slice by slice: encodeSlice(first
// pixel of the slice, its blocks, their bytes) for each; rgba and its stride count the encoder's
// units (bytes or floats).
template <class Pixel, class EncodeSlice>
std::string EncodeWholeSlices(const Pixel* rgba, std::size_t stride, const PixelBox& box, const FormatDesc& row,
                              const char* encoder, std::uint64_t sliceBytes, EncodeSlice encodeSlice) {
  const std::uint32_t width = box.right - box.left, height = box.bottom - box.top;
  if (!IsOrdered(box) || box.left != 0 || box.top != 0 || box.rowPitch != StorageRowBytes(row, width))
    return std::string("the ") + encoder + " encoder writes whole surfaces of packed block rows";
  for (std::uint32_t z = box.front; z < box.back; ++z) {
    const std::size_t first = std::size_t{z - box.front} * height;
    std::uint8_t* out = static_cast<std::uint8_t*>(box.bits) + std::size_t{z} * box.slicePitch;
    if (std::string error = encodeSlice(rgba + first * stride, out, sliceBytes); !error.empty()) return error;
  }
  return {};
}

std::string EncodeBcn(const std::uint8_t* rgba, std::size_t stride, const PixelBox& box, const FormatDesc& row,
                      const BcnEncoding& blocks) {
  const std::uint32_t width = box.right - box.left, height = box.bottom - box.top;
  const bcn::Format format = blocks.translucent ? row.bcn->translucent : row.bcn->opaque;
  return EncodeWholeSlices(
      rgba, stride, box, row, "BCn", bcn::EncodedBytes(format, width, height),
      [&](const std::uint8_t* slice, std::uint8_t* out, std::uint64_t bytes) {
        return bcn::EncodeImage({slice, width, height, stride}, format, blocks.options, out, bytes);
      });
}

std::string EncodeBc6h(const float* rgba, std::size_t stride, const PixelBox& box, const FormatDesc& row,
                       const BcnEncoding& blocks) {
  const std::uint32_t width = box.right - box.left, height = box.bottom - box.top;
  return EncodeWholeSlices(
      rgba, stride, box, row, "BC6H", bcn::Bc6hEncodedBytes(width, height),
      [&](const float* slice, std::uint8_t* out, std::uint64_t bytes) {
        return bcn::EncodeBc6hImage({slice, width, height, 4, stride}, *Bc6hSignOf(row), blocks.options, out, bytes);
      });
}

constexpr astc::Effort kAstcEfforts[] = {astc::Effort::kFast, astc::Effort::kMedium, astc::Effort::kThorough};
static_assert(static_cast<int>(bcn::Quality::kFast) == 0 && static_cast<int>(bcn::Quality::kHigh) == 2);

// The astc layer over whole surfaces: one library context for every slice.
std::string EncodeAstc(const std::uint8_t* rgba, std::size_t stride, const PixelBox& box, const FormatDesc& row,
                       const BcnEncoding& blocks) {
  const astc::BlockSize block{row.block.width, row.block.height};
  const std::uint32_t width = box.right - box.left, height = box.bottom - box.top;
  astc::EncodeOptions options;
  options.effort = kAstcEfforts[static_cast<int>(blocks.options.quality)];
  options.srgb = blocks.srgb;
  options.normalMap = blocks.normalMap;
  options.alphaWeight = blocks.translucent;
  options.threads = bcn::EncodeThreads(width, height, blocks.options);
  std::string error;
  const std::unique_ptr<astc::Encoder> encoder = astc::Encoder::Make(block, options, &error);
  if (encoder == nullptr) return error;
  return EncodeWholeSlices(rgba, stride, box, row, "ASTC", astc::EncodedBytes(block, width, height),
                           [&](const std::uint8_t* slice, std::uint8_t* out, std::uint64_t bytes) {
                             return encoder->Encode({slice, width, height, stride}, out, bytes);
                           });
}

}  // namespace

std::string DecodeToRgba8ThroughCodec(const PixelBox& box, std::uint8_t* rgba, std::size_t rowStride) {
  if (std::string refusal = RefuseSigned(box); !refusal.empty()) return refusal;
  CodecRow c;
  if (std::string error = OpenCodecRow(box, &c); !error.empty()) return error;
  ForEachRow(box, [&](std::uint32_t y, std::uint32_t z, std::size_t index) {
    c.codec->DecodeRow(y, z, c.values.data());
    std::uint8_t* out = rgba + index * rowStride;
    for (const ColorValue& v : c.values) {
      *out++ = base::UnitToByte(v.r);
      *out++ = base::UnitToByte(v.g);
      *out++ = base::UnitToByte(v.b);
      *out++ = base::UnitToByte(v.a);
    }
  });
  return {};
}

std::string DecodeToRgba8(const PixelBox& box, std::uint8_t* rgba, std::size_t rowStride) {
  if (const RowShuffle shuffle = ShuffleFor(box, true)) return ShuffleBox(box, shuffle, true, rgba, rowStride);
  return DecodeToRgba8ThroughCodec(box, rgba, rowStride);
}

std::string EncodeFromRgba8ThroughCodec(const std::uint8_t* rgba, std::size_t rowStride, const PixelBox& box) {
  if (std::string refusal = RefuseSigned(box); !refusal.empty()) return refusal;
  CodecRow c;
  if (std::string error = OpenCodecRow(box, &c); !error.empty()) return error;
  ForEachRow(box, [&](std::uint32_t y, std::uint32_t z, std::size_t index) {
    const std::uint8_t* in = rgba + index * rowStride;
    for (ColorValue& v : c.values) {
      v = {in[0] * base::kInv255, in[1] * base::kInv255, in[2] * base::kInv255, in[3] * base::kInv255};
      in += 4;
    }
    c.codec->EncodeRow(y, z, c.values.data());
  });
  return {};  // the codec writes its last cached rows back when it goes
}

std::string EncodeFromRgba8(const std::uint8_t* rgba, std::size_t rowStride, const PixelBox& box,
                            const BcnEncoding* blocks) {
  const FormatDesc* row = FindAnyFormat(box.format);
  if (blocks != nullptr && row != nullptr && row->bcn) return EncodeBcn(rgba, rowStride, box, *row, *blocks);
  if (blocks != nullptr && row != nullptr && IsAstc(*row)) return EncodeAstc(rgba, rowStride, box, *row, *blocks);
  if (const RowShuffle shuffle = ShuffleFor(box, false))
    return ShuffleBox(box, shuffle, false, const_cast<std::uint8_t*>(rgba), rowStride);
  return EncodeFromRgba8ThroughCodec(rgba, rowStride, box);
}

std::string DecodeToRgbaF32(const PixelBox& box, float* rgba, std::size_t rowStride) {
  CodecRow c;
  if (std::string error = OpenCodecRow(box, &c); !error.empty()) return error;
  ForEachRow(box, [&](std::uint32_t y, std::uint32_t z, std::size_t index) {
    c.codec->DecodeRow(y, z, c.values.data());
    std::memcpy(rgba + index * rowStride, c.values.data(), c.values.size() * sizeof(ColorValue));
  });
  return {};
}

std::string EncodeFromRgbaF32(const float* rgba, std::size_t rowStride, const PixelBox& box,
                              const BcnEncoding* blocks) {
  const FormatDesc* row = FindAnyFormat(box.format);
  if (blocks != nullptr && row != nullptr && Bc6hSignOf(*row)) return EncodeBc6h(rgba, rowStride, box, *row, *blocks);
  CodecRow c;
  if (std::string error = OpenCodecRow(box, &c); !error.empty()) return error;
  ForEachRow(box, [&](std::uint32_t y, std::uint32_t z, std::size_t index) {
    std::memcpy(c.values.data(), rgba + index * rowStride, c.values.size() * sizeof(ColorValue));
    c.codec->EncodeRow(y, z, c.values.data());
  });
  return {};
}

}  // namespace pixel
