// SDL2 loaded at run time: the process starts without SDL and the X, Wayland, audio and D-Bus
// libraries it brings in, and loads them only when a window backend is first wanted. SDL's headers
// give the types and constants; every function the backend calls is reached through this table.
#pragma once

#include <SDL.h>

namespace platformwindow {

// Every SDL function the backend calls, once: the list makes the table's members and the names looked up.
// clang-format off
#define PLENVORA_SDL_FUNCTIONS(X)                                                                             \
  X(SetHint) X(InitSubSystem) X(GetDesktopDisplayMode)                                                       \
  X(CreateWindow) X(DestroyWindow) X(GetWindowID) X(ShowWindow) X(HideWindow) X(RaiseWindow) X(SetWindowIcon) \
  X(CreateRGBSurfaceWithFormatFrom) X(FreeSurface)                                                           \
  X(CreateRenderer) X(DestroyRenderer) X(GetRendererInfo)                                                    \
  X(CreateTexture) X(DestroyTexture) X(UpdateTexture) X(RenderClear) X(RenderCopy) X(RenderPresent)          \
  X(PollEvent) X(ShowMessageBox)
// clang-format on

// SDL's functions by their names without the SDL_ prefix: sdl.CreateWindow is SDL_CreateWindow.
struct SdlFunctions {
#define PLENVORA_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;
  PLENVORA_SDL_FUNCTIONS(PLENVORA_SDL_MEMBER)
#undef PLENVORA_SDL_MEMBER
};

// The SDL library of the system, by the name its package installs.
inline constexpr char kSdlLibrary[] = "libSDL2-2.0.so.0";

// Loads SDL on the first call and finds every function of the table. Null when the library cannot
// be loaded or lacks one of the functions; the loaded table stays (and SDL with it) until the
// process ends, and later calls return the first call's answer.
const SdlFunctions* LoadSdl();

}  // namespace platformwindow
