/*
 * Runs outside decoders as shell commands and captures their raw standard output, so tests can
 * compare pixels with another reader. Runs reports only whether a command exits with status 0,
 * Output returns the bytes of such a command, and the public functions build Pillow or ImageMagick
 * command lines on top of them.
 */
#include "tests/support/foreign_decoders.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/support/temp_files.h"

namespace foreign {

namespace {

bool Runs(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Standard output of a shell command, or nothing when it fails.
std::optional<Bytes> Output(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  Bytes out;
  std::uint8_t chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.insert(out.end(), chunk, chunk + n);
  // Bytes already read are dropped when the command exits non-zero.
  return pclose(pipe) == 0 ? std::optional(std::move(out)) : std::nullopt;
}

}  // namespace

bool HavePillow() { return Runs(std::string(kPython) + " -c 'import PIL.Image'"); }

std::string ImageMagick() {
  for (const char* path : {"/usr/bin/magick", "/usr/bin/convert-im6.q16"})
    if (Runs(std::string(path) + " -version")) return path;
  return {};
}

std::optional<Bytes> DecodeWithPillow(const std::string& path) {
  // The path goes inside single quotes in the shell command, so it must not contain one.
  return Output(std::string(kPython) +
                " -c \"import sys; from PIL import Image; "
                "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" '" +
                path + "'");
}

std::optional<Bytes> DecodeBytesWithPillow(const std::string& name, const Bytes& file) {
  const std::string path = WriteTempFile(name, file);
  std::optional<Bytes> pixels = DecodeWithPillow(path);
  // Removed whether or not decoding succeeded.
  std::remove(path.c_str());
  return pixels;
}

std::optional<Bytes> DecodeWithImageMagick(const std::string& path) {
  return Output(ImageMagick() + " '" + path + "' -depth 8 rgba:-");
}

}  // namespace foreign
