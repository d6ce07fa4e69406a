/*
 * Computes the border a window style adds on each side by summing a fixed width for each style
 * part whose bits are all set, and derives the client size by taking that border off an outer
 * size.
 */
#include "platform/window/window_frame.h"

#include <algorithm>

namespace platformwindow {
namespace {

// Style bits and what each adds around the client area.
struct FramePart {
  DWORD style;
  FrameSize size;
};
// A part counts only when every one of its bits is in the style; WS_CAPTION is two bits, so a
// style holding just one of them gets no title bar.
constexpr FramePart kFrameParts[] = {
    {WS_THICKFRAME, {4, 4, 4, 4}},  // sizing border
    {WS_CAPTION, {0, 26, 0, 0}},    // title bar
};

}  // namespace

// A style with both parts, as WS_OVERLAPPEDWINDOW has, totals {4, 30, 4, 4}.
FrameSize FrameForStyle(DWORD style) {
  FrameSize total{0, 0, 0, 0};
  for (const FramePart& part : kFrameParts) {
    if ((style & part.style) != part.style) continue;
    total.left += part.size.left;
    total.top += part.size.top;
    total.right += part.size.right;
    total.bottom += part.size.bottom;
  }
  return total;
}

// With both parts, an outer 640 by 480 gives 640-4-4 = 632 by 480-30-4 = 446; std::max keeps a
// window smaller than its frame at 0.
void ClientSizeFor(DWORD style, int outerWidth, int outerHeight, int* clientWidth, int* clientHeight) {
  const FrameSize frame = FrameForStyle(style);
  *clientWidth = std::max(0, outerWidth - frame.left - frame.right);
  *clientHeight = std::max(0, outerHeight - frame.top - frame.bottom);
}

}  // namespace platformwindow
