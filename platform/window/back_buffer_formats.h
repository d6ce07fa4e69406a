// The formats a back buffer can have, with their packing of 32-bit ARGB colours.
#pragma once

#include "api/d3d8.h"

namespace platformwindow {

struct BackBufferFormat {
  D3DFORMAT format;
  UINT bytesPerPixel;
  DWORD (*pack)(D3DCOLOR color);    // truncates each channel to the format's bits
  D3DCOLOR (*unpack)(DWORD pixel);  // widens by bit replication; opaque when the format has no alpha
};

// The row for a back-buffer format, or null when a back buffer cannot have it.
const BackBufferFormat* FindBackBufferFormat(D3DFORMAT format);

// Reads pixel x of a row of such a format.
D3DCOLOR ReadBackBufferPixel(const BackBufferFormat& format, const std::uint8_t* row, UINT x);
void WriteBackBufferPixel(const BackBufferFormat& format, std::uint8_t* row, UINT x, D3DCOLOR color);

}  // namespace platformwindow
