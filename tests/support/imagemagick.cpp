/*
 * Runs ImageMagick in a separate process to decode a file into raw 8-bit RGBA. The program used is
 * the first fixed path whose -version exits with 0. The pixels go to the file's path plus ".rgba",
 * which is read back and removed whether or not decoding succeeds.
 */
#include "tests/support/imagemagick.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/temp_files.h"

std::string ImageMagickProgram() {
  for (const char* path : {"/usr/bin/magick", "/usr/bin/convert-im6.q16"})
    if (std::system((std::string(path) + " -version >/dev/null 2>&1").c_str()) == 0) return path;
  return {};
}

std::optional<Bytes> DecodeWithImageMagick(const std::string& path) {
  const std::string program = ImageMagickProgram();
  if (program.empty()) return std::nullopt;
  const std::string raw = path + ".rgba";
  const std::string command = program + " '" + path + "' -depth 8 'rgba:" + raw + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::remove(raw.c_str());
    return std::nullopt;
  }
  Bytes pixels = ReadFileBytes(raw);
  std::remove(raw.c_str());
  return pixels;
}
