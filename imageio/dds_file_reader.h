// The tool's reader of DDS files, for info, decode and compare: every file the project's DDS
// writer makes and more. The texture loader's reader chain (dds_reader.cpp) is not changed by it
// and keeps reading what the legacy system reads.
//
// Accepts: every format of the format table (legacy and pipeline rows), by its exact DDS pixel
// format block (as DescribeDdsFormat gives it) or by FourCC; palettes of P8 and A8P8 (256 entries
// after the header); complete cube maps; volumes; DX10 headers whose DXGI number names a row
// (pixel::FindFormatByDxgi; premultiplied alpha turns DXT3 and DXT5 into DXT2 and DXT4), plain, cube or
// volume, and arrays of plain textures or cube maps (up to kMaxArrayLayers layers). BC7 comes only
// with a DX10 header (the legacy header has no name for it).
// Refuses: a short header, an unknown pixel format or DXGI format, arrays of volumes or of more
// layers, partial cube maps, sizes of 0 or above 2^31 - 1, mip counts beyond the full chain, and
// levels the data does not hold. Each refusal leaves one sentence in LastFailure() ("DDS: ...").
#pragma once

#include <cstdint>

#include "api/win32.h"
#include "imageio/loaded_image.h"

namespace imageio {

// Reads the DDS file in data[0 .. size-1] (the caller's, which must outlive `image`: the records
// point into it) into `image`: level 0 of face 0, further levels on nextLevel, further cube
// faces (and the faces of further array layers, layer by layer) on nextFace; a volume's records
// show slice 0 of each level. info (optional) is filled on success, depth being the volume's;
// layers (optional) gets the array's layer count, 0 for a file that is not an array. S_OK, E_FAIL
// (not DDS or refused) or E_OUTOFMEMORY.
HRESULT ReadDdsFile(const std::uint8_t* data, std::uint32_t size, LoadedImage& image, ImageInfo* info,
                    std::uint32_t* layers = nullptr);

}  // namespace imageio
