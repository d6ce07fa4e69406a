// The colour-key rule shared by every non-bump decoder.
#include "pixel/pixel_box.h"
#include "pixel/pixel_codec.h"

namespace pixel {

void ApplyColorKey(const PixelCodec& codec, ColorValue* row) {
  const ColorValue key = codec.colorKey;
  for (std::uint32_t x = 0; x < codec.width; ++x) {
    ColorValue& c = row[x];
    // Exact equality: 8-bit channels decode with the key's own factor, so equal bytes compare equal.
    if (c.r == key.r && c.g == key.g && c.b == key.b && c.a == key.a) c = ColorValue{0, 0, 0, 0};
  }
}

}  // namespace pixel
