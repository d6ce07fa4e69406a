/*
 * Runs a one-line Pillow script in a separate Python process to decode an image into raw RGBA. The
 * script writes to the path plus ".rgba", which is read back and then removed.
 */
#include "tests/support/pillow.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_files.h"

std::string DebianPython() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

bool HavePillow() { return std::system((DebianPython() + " -c 'import PIL.Image' >/dev/null 2>&1").c_str()) == 0; }

std::optional<Bytes> DecodeWithPillow(const std::string& path) {
  const std::string raw = path + ".rgba";
  // The script takes the input and output paths as sys.argv[1] and sys.argv[2]. Any exception
  // makes Python exit with a nonzero status, which becomes nullopt.
  const std::string script =
      "import sys; from PIL import Image; "
      "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())";
  const std::string command = DebianPython() + " -c \"" + script + "\" '" + path + "' '" + raw + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    std::remove(raw.c_str());
    return std::nullopt;
  }
  Bytes pixels = ReadFileBytes(raw);
  std::remove(raw.c_str());
  return pixels;
}

std::optional<Bytes> DecodeBytesWithPillow(const std::string& name, const Bytes& file) {
  const std::string path = WriteTempFile(name, file);
  std::optional<Bytes> pixels = DecodeWithPillow(path);
  // The temporary input is removed whether or not Pillow decoded it.
  std::remove(path.c_str());
  return pixels;
}
