// Texture request resolution: turns a requested size, level count, usage and format (any of
// them possibly "default", 0xFFFFFFFF) into values the device can honour.
#pragma once

#include "api/d3d8.h"

namespace texload {

enum class TextureKind : DWORD { Texture = 0, CubeTexture = 1, VolumeTexture = 2 };

// Every pointer is optional except the device and stays the caller's; out values are written
// only on S_OK. Results: S_OK, D3DERR_INVALIDCALL (no device, bad usage, pool or kind, or
// usage on a volume texture), D3DERR_NOTAVAILABLE (no format the device accepts), or the
// failure of a device query.
HRESULT ResolveTextureRequest(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* depth, UINT* levels,
                              DWORD usage, D3DFORMAT* format, D3DPOOL pool, TextureKind kind);

// Short form for a plain texture: no depth.
HRESULT ResolveTextureRequest(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* levels, DWORD usage,
                              D3DFORMAT* format, D3DPOOL pool);

}  // namespace texload
