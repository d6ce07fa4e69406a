// Independent decoders run as separate processes: Pillow (Debian's python3-pil, through
// /usr/bin/python3: a PATH python3 may be another installation) and ImageMagick (its own binary,
// /usr/bin/magick or /usr/bin/convert-im6.q16: a `convert` on the PATH may be something else). Each gives a file's
// pixels as RGBA bytes, or nullopt when the decoder is missing or refuses the file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/image_bytes.h"

namespace foreign {

inline bool Runs(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline bool HavePillow() { return Runs("/usr/bin/python3 -c 'import PIL.Image'"); }
// The ImageMagick program to run, or empty when none is installed.
inline std::string ImageMagick() {
  for (const char* path : {"/usr/bin/magick", "/usr/bin/convert-im6.q16"})
    if (Runs(std::string(path) + " -version")) return path;
  return {};
}
inline bool HaveImageMagick() { return !ImageMagick().empty(); }

// Standard output of a shell command, or nullopt when it fails.
inline std::optional<Bytes> Output(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  Bytes out;
  std::uint8_t chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.insert(out.end(), chunk, chunk + n);
  return pclose(pipe) == 0 ? std::optional(std::move(out)) : std::nullopt;
}

// The first image of the file (Pillow reads one face of a cube map and one slice of a volume).
inline std::optional<Bytes> DecodeWithPillow(const std::string& path) {
  return Output(
      "/usr/bin/python3 -c \"import sys; from PIL import Image; "
      "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '" +
      path + "'");
}

// Every image of the file, one after the other (ImageMagick reads each face of a cube map).
inline std::optional<Bytes> DecodeWithImageMagick(const std::string& path) {
  return Output(ImageMagick() + " '" + path + "' -depth 8 rgba:-");
}

}  // namespace foreign
