// Prints the name of the video backend this process gets; started by sdl_load_test.cpp with a
// prepared environment (library path, display, PLENVORA_VIDEO).
#include <cstdio>

#include "platform/window/video_backend.h"

// Under the sanitizers: the X, SDL and D-Bus libraries keep allocations until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\n";
}

int main() {
  std::puts(platformwindow::BackendName());
  return 0;
}
