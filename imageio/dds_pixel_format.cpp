// DDS pixel formats derived from the format table's rows and the plain codecs' bit layouts, so
// no format's channels are written down a second time, and the DXGI numbers of the DX10 header.
#include "imageio/dds_pixel_format.h"

#include "api/d3d8.h"
#include "pixel/format_table.h"
#include "pixel/plain_layouts.h"

namespace imageio {

namespace {

struct DxgiRow {
  std::uint32_t code;
  DxgiFormats dxgi;
};

// The DX10 names of the formats that have one. Channel order is the DXGI name's: A8R8G8B8 is
// B8G8R8A8; luminance is read from red (and alpha from green), the bump channels U, V, W, Q are
// R, G, B, A of the signed formats. A straight-alpha row comes before a premultiplied one of the
// same numbers, so the lookup by number finds it.
// clang-format off
constexpr DxgiRow kDxgiRows[] = {
    // format                 plain  _SRGB     the plain number's DXGI name
    {D3DFMT_A8R8G8B8,         {87,   91}},     // B8G8R8A8_UNORM
    {D3DFMT_X8R8G8B8,         {88,   93}},     // B8G8R8X8_UNORM
    {D3DFMT_R5G6B5,           {85,   0}},      // B5G6R5_UNORM
    {D3DFMT_A1R5G5B5,         {86,   0}},      // B5G5R5A1_UNORM
    {D3DFMT_A4R4G4B4,         {115,  0}},      // B4G4R4A4_UNORM
    {D3DFMT_A8,               {65,   0}},      // A8_UNORM
    {D3DFMT_L8,               {61,   0}},      // R8_UNORM
    {D3DFMT_A8L8,             {49,   0}},      // R8G8_UNORM
    {D3DFMT_V8U8,             {51,   0}},      // R8G8_SNORM
    {D3DFMT_Q8W8V8U8,         {31,   0}},      // R8G8B8A8_SNORM
    {D3DFMT_V16U16,           {37,   0}},      // R16G16_SNORM
    {D3DFMT_YUY2,             {107,  0}},      // YUY2
    {D3DFMT_DXT1,             {71,   72}},     // BC1_UNORM
    {D3DFMT_DXT3,             {74,   75}},     // BC2_UNORM
    {D3DFMT_DXT2,             {74,   75}},     // BC2_UNORM, premultiplied
    {D3DFMT_DXT5,             {77,   78}},     // BC3_UNORM
    {D3DFMT_DXT4,             {77,   78}},     // BC3_UNORM, premultiplied
    {pixel::kFormatA8B8G8R8,  {28,   29}},     // R8G8B8A8_UNORM
    {pixel::kFormatAti1,      {80,   0}},      // BC4_UNORM
    {pixel::kFormatAti2,      {83,   0}},      // BC5_UNORM
};
// clang-format on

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
  if (found == nullptr) return std::nullopt;
  const pixel::FormatDesc& row = *found;
  // Pairs and blocks are FourCC formats: the code is the FourCC.
  if (row.storage != pixel::FormatStorage::Packed) return DdsPixelFormat{kDdpfFourCc, code, 0, {}};
  if (row.formatClass == pixel::kClassPalette) {  // an 8-bit index, any alpha in the byte above it
    const std::uint32_t alphaMask = row.alphaBits != 0 && row.bitsPerPixel > 8 ? 0xFF00u : 0u;
    return DdsPixelFormat{
        kDdpfPaletteIndexed8 | (alphaMask != 0 ? kDdpfAlphaPixels : 0), 0, row.bitsPerPixel, {0, 0, 0, alphaMask}};
  }
  const pixel::plain_layouts::Layout* layout = pixel::plain_layouts::FindAnyLayout(code);
  if (layout == nullptr) return std::nullopt;
  return PlainPixelFormat(row, *layout);
}

DxgiFormats DxgiFormatsOf(std::uint32_t code) {
  for (const DxgiRow& row : kDxgiRows)
    if (row.code == code) return row.dxgi;
  return {};
}

std::optional<DxgiMatch> FormatFromDxgi(std::uint32_t dxgi) {
  if (dxgi == 0) return std::nullopt;
  for (const DxgiRow& row : kDxgiRows) {
    if (row.dxgi.plain == dxgi) return DxgiMatch{row.code, false};
    if (row.dxgi.srgb == dxgi) return DxgiMatch{row.code, true};
  }
  return std::nullopt;
}

}  // namespace imageio
