// What cook says when the texture holds less than was asked for or less than the input: a chain
// shorter than --levels, alpha dropped or cut to one bit, colour reduced (fewer bits, luminance,
// channels the format does not hold). One sentence each, printed as warnings and recorded in the
// manifest; the exit status does not change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cook/cook_texture.h"
#include "tools/cook_settings.h"

namespace tools {

// The warnings of a texture cooked with the settings into `format`, in a fixed order.
std::vector<std::string> CookWarnings(const CookSettings& settings, const cook::CookedTexture& cooked,
                                      std::uint32_t format);

}  // namespace tools
