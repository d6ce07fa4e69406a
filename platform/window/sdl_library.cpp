// Finds SDL's functions in the library loaded with dlopen, from the one list of their names.
#include "platform/window/sdl_library.h"

#include <dlfcn.h>

namespace platformwindow {
namespace {

// Null, with nothing kept open, when the library or one of its functions is missing.
const SdlFunctions* Load() {
  void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static SdlFunctions functions;
  bool complete = true;
#define PLENVORA_SDL_LOOKUP(name)                                                            \
  functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, "SDL_" #name)); \
  complete = complete && functions.name;
  PLENVORA_SDL_FUNCTIONS(PLENVORA_SDL_LOOKUP)
#undef PLENVORA_SDL_LOOKUP
  if (complete) return &functions;
  dlclose(library);
  return nullptr;
}

}  // namespace

const SdlFunctions* LoadSdl() {
  static const SdlFunctions* const loaded = Load();
  return loaded;
}

}  // namespace platformwindow
