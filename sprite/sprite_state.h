// The device states the sprite renderer changes, as data, and the recording of them.
#pragma once

#include "api/d3d8.h"

namespace sprite {

// Records one state block over the sprite's states (rows 1-26, the last three chosen by the
// device's blend caps); saveBindings adds stage 0's texture and stream 0 (and the blend switch
// when the blend rows are absent) so the caller's values of everything a draw touches are saved.
// Returns the block's handle, 0 when the device made none. Call results are ignored.
DWORD RecordSpriteStateBlock(IDirect3DDevice8* device, const D3DCAPS8& caps, bool saveBindings);

// Blending needs the source-alpha and inverse-source-alpha factors; without them the sprite alpha-tests.
bool CanBlendSourceAlpha(const D3DCAPS8& caps);

}  // namespace sprite
