// DDS pixel formats derived from the format table's rows and the plain codecs' bit layouts, so
// no format's channels are written down a second time.
#include "imageio/dds_pixel_format.h"

#include "api/d3d8.h"
#include "pixel/format_table.h"
#include "pixel/plain_layouts.h"

namespace imageio {

namespace {

std::uint32_t Mask(const pixel::plain_layouts::Field& field) {
  return field.bits == 0 ? 0u : ((1u << field.bits) - 1u) << field.shift;
}

// Flags by the format's class; luminance and bump rows put their channels where DDS wants them.
DdsPixelFormat PlainPixelFormat(const pixel::FormatDesc& row, const pixel::plain_layouts::Layout& layout) {
  DdsPixelFormat format;
  format.bitCount = row.bitsPerPixel;
  const std::uint32_t r = Mask(layout.r), g = Mask(layout.g), b = Mask(layout.b), a = Mask(layout.a);
  switch (row.formatClass) {
    case pixel::kClassLuminance:  // the layout's r field is L
      format.flags = kDdpfLuminance | (a != 0 ? kDdpfAlphaPixels : 0);
      format.masks[0] = r;
      format.masks[3] = a;
      return format;
    case pixel::kClassBump:  // du in r, dv in g; w in b and q in a, or luminance in a
      if (row.lumBits != 0) {
        format.flags = kDdpfBumpLuminance;
        format.masks[0] = r;
        format.masks[1] = g;
        format.masks[2] = a;
        return format;
      }
      format.flags = kDdpfBumpDuDv;
      break;
    default: format.flags = (r | g | b) != 0 ? kDdpfRgb | (a != 0 ? kDdpfAlphaPixels : 0) : kDdpfAlpha; break;
  }
  format.masks[0] = r;
  format.masks[1] = g;
  format.masks[2] = b;
  format.masks[3] = a;
  return format;
}

}  // namespace

std::optional<DdsPixelFormat> DescribeDdsFormat(std::uint32_t code) {
  const pixel::FormatDesc* found = pixel::FindAnyFormat(code);
  if (found == nullptr || !found->legacyDds) return std::nullopt;
  const pixel::FormatDesc& row = *found;
  // Pairs and blocks are FourCC formats: the code is the FourCC.
  if (row.storage != pixel::FormatStorage::kPacked) return DdsPixelFormat{kDdpfFourCc, code, 0, {}};
  if (row.formatClass == pixel::kClassPalette) {  // an 8-bit index, any alpha in the byte above it
    const std::uint32_t alphaMask = row.alphaBits != 0 && row.bitsPerPixel > 8 ? 0xFF00u : 0u;
    return DdsPixelFormat{
        kDdpfPaletteIndexed8 | (alphaMask != 0 ? kDdpfAlphaPixels : 0), 0, row.bitsPerPixel, {0, 0, 0, alphaMask}};
  }
  const pixel::plain_layouts::Layout* layout = pixel::plain_layouts::FindLayout(code);
  if (layout == nullptr) return std::nullopt;
  return PlainPixelFormat(row, *layout);
}

}  // namespace imageio
