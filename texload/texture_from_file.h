// Texture from file: decodes an image file and turns it into a texture the device can hold,
// with every level filled.
#pragma once

#include "api/d3d8.h"
#include "imageio/loaded_image.h"
#include "pixel/filter_mode.h"

namespace texload {

// Maps fileName (ANSI, stays the caller's) and loads it with LoadTextureFromMemory; the file
// stays mapped until the load has finished with the decoded image.
HRESULT LoadTextureFromFile(IDirect3DDevice8* device, LPCSTR fileName, UINT width, UINT height, UINT levels,
                            DWORD usage, D3DFORMAT format, D3DPOOL pool, pixel::FilterMode filter,
                            pixel::FilterMode mipFilter, D3DCOLOR colorKey, imageio::ImageInfo* info,
                            PALETTEENTRY* palette, IDirect3DTexture8** texture);

// Decodes the whole image file in data[0 .. size-1] (stays the caller's) and creates a texture
// from it. width/height 0 or 0xFFFFFFFF: the image's size; levels 0 or 0xFFFFFFFF: the full
// chain; format 0: derived from the image and the colour key; filter and mipFilter
// 0xFFFFFFFF: the defaults for the image's format class; colorKey 0: none. info (optional)
// receives the image's description, palette (optional, 256 entries) the working palette. On
// S_OK *texture receives the texture with one reference for the caller; on failure it is not
// written and everything acquired is released. Failures of the file, the reader chain, the
// format choice, the texture's creation and its filling leave their reason in LastFailure()
// (base/failure.h); argument errors and device queries leave it empty.
HRESULT LoadTextureFromMemory(IDirect3DDevice8* device, LPCVOID data, UINT size, UINT width, UINT height, UINT levels,
                              DWORD usage, D3DFORMAT format, D3DPOOL pool, pixel::FilterMode filter,
                              pixel::FilterMode mipFilter, D3DCOLOR colorKey, imageio::ImageInfo* info,
                              PALETTEENTRY* palette, IDirect3DTexture8** texture);

}  // namespace texload
