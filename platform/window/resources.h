// The program's resources: a program "carries" an icon group by registering its images here,
// and LoadIconA(module, MAKEINTRESOURCEA(id)) finds it.
#pragma once

#include <cstdint>
#include <vector>

#include "api/win32.h"

namespace platformwindow {

struct IconImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t colorCount = 0;     // 16, 256…, as the picture was drawn
  std::vector<std::uint32_t> argb;  // width * height pixels, 0xAARRGGBB, row by row
};

struct IconGroup {
  std::vector<IconImage> images;
};

// Registers (or replaces) icon group `id` of `module`. Returns false, registering nothing,
// when an image's pixel count does not match its size. Registrations last for the process.
bool RegisterIconGroup(HMODULE module, UINT id, std::vector<IconImage> images);

// The handle LoadIconA gives for the group, or null.
HICON FindIconGroup(HMODULE module, UINT id);
// The group behind an icon handle, or null for standard icons and unknown handles.
const IconGroup* IconGroupFromHandle(HICON icon);
// The image a window shows: the largest, then the one with most colours; null for an empty group.
const IconImage* BestIconImage(const IconGroup& group);

}  // namespace platformwindow
