/*
 * Maps an image format to a texture format through a table keyed by the image format, and picks
 * default filters by whether the format's class in the pixel format table is bump data.
 */
#include "texload/texture_format_rules.h"

#include "pixel/format_table.h"

namespace texload {

namespace {

struct FormatDerivation {
  D3DFORMAT image;
  D3DFORMAT withoutKey;
  D3DFORMAT withKey;
};

// Formats not listed keep their own format with or without a key.
constexpr FormatDerivation kDerivations[] = {
    // image             no colour key      colour key given
    {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
    {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
    {D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8},
    {D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5},
    {D3DFMT_R3G3B2, D3DFMT_R3G3B2, D3DFMT_A1R5G5B5},
    {D3DFMT_X4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A1R5G5B5},
    {D3DFMT_L8, D3DFMT_L8, D3DFMT_A8L8},
};

bool IsBump(D3DFORMAT format) { return pixel::LookupFormat(format).formatClass == pixel::kClassBump; }

}  // namespace

// For example, R5G6B5 stays R5G6B5 without a key and becomes A8R8G8B8 with one; R8G8B8 becomes
// X8R8G8B8 even without a key.
D3DFORMAT DeriveTextureFormat(D3DFORMAT imageFormat, bool colorKeyed) {
  for (const FormatDerivation& row : kDerivations) {
    if (row.image == imageFormat) return colorKeyed ? row.withKey : row.withoutKey;
  }
  return imageFormat;
}

pixel::FilterMode DefaultImageFilter(D3DFORMAT format) {
  // The selector and the dither flag combine by bitwise OR into one filter mode.
  return (IsBump(format) ? pixel::FilterSelPoint : pixel::FilterSelTent) | pixel::FilterDither;
}

pixel::FilterMode DefaultMipFilter(D3DFORMAT format) {
  return IsBump(format) ? pixel::FilterSelPoint : pixel::FilterSelBox;
}

}  // namespace texload
