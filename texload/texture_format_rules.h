// The loader's format and filter rules: which texture format an image format becomes, with
// and without a colour key, and the default filters by the image format's class.
#pragma once

#include "api/d3d8.h"
#include "pixel/filter_mode.h"

namespace texload {

// The texture format for an image of imageFormat when the caller asks for none.
D3DFORMAT DeriveTextureFormat(D3DFORMAT imageFormat, bool colorKeyed);

// The filter for levels written from the image: point for bump data, tent otherwise, dithered.
pixel::FilterMode DefaultImageFilter(D3DFORMAT format);
// The filter for levels made afterwards: point for bump data, box otherwise.
pixel::FilterMode DefaultMipFilter(D3DFORMAT format);

}  // namespace texload
