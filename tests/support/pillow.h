// Pillow (Debian python3-pil) as an independent decoder: our files go in, its RGBA pixels come out.
#pragma once

#include <optional>
#include <string>

#include "tests/support/image_bytes.h"

// The Debian interpreter, which carries python3-pil; a python3 found on PATH may be another installation.
std::string DebianPython();
bool HavePillow();
// Decodes the file's first image with Pillow, converted to RGBA (4 bytes a pixel, rows top-down);
// nothing when Pillow refuses it.
std::optional<Bytes> DecodeWithPillow(const std::string& path);
// Writes the bytes to a temporary file named `name` and decodes it with Pillow.
std::optional<Bytes> DecodeBytesWithPillow(const std::string& name, const Bytes& file);
