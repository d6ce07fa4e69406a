// Picks the video backend once per process.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/window/video_backend.h"

namespace platformwindow {
namespace {

std::unique_ptr<VideoBackend> Choose() {
  const char* setting = std::getenv("PLENVORA_VIDEO");
  // An unset variable is treated like an empty one.
  const std::string_view wanted = setting ? setting : "";
  if (wanted == "headless") return MakeHeadlessBackend();
  // An unknown value only warns; the choice then proceeds as if the variable were unset.
  if (!wanted.empty() && wanted != "sdl")
    std::fprintf(stderr, "plenvora: unknown PLENVORA_VIDEO '%s' (headless or sdl); choosing by display\n", setting);
  const bool displayKnown = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (wanted == "sdl" || displayKnown) {
    // If SDL cannot be made, the code falls back to headless instead of failing.
    if (auto sdl = MakeSdlBackend()) return sdl;
    std::fprintf(stderr, "plenvora: no display could be opened; running headless\n");
  }
  return MakeHeadlessBackend();
}

}  // namespace

VideoBackend& Backend() {
  // A function-local static, so Choose runs once, on the first call, and every later call returns
  // the same backend.
  static const std::unique_ptr<VideoBackend> backend = Choose();
  return *backend;
}

const char* BackendName() { return Backend().Name(); }

}  // namespace platformwindow
