// Per-format block encoders and decoders behind EncodeBlock and DecodeBlock (bcn.h), which pick
// them from the format table (formats.cpp). Same ownership as there. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bcn.h"

namespace bcn {

void EncodeBC1(const std::uint8_t* rgba, const Options& options, std::uint8_t* out);
void EncodeBC1a(const std::uint8_t* rgba, const Options& options, std::uint8_t* out);
void EncodeBC2(const std::uint8_t* rgba, const Options& options, std::uint8_t* out);
void EncodeBC3(const std::uint8_t* rgba, const Options& options, std::uint8_t* out);
void EncodeBC4(const std::uint8_t* rgba, const Options& options, std::uint8_t* out);
void EncodeBC5(const std::uint8_t* rgba, const Options& options, std::uint8_t* out);
void EncodeBC7(const std::uint8_t* rgba, const Options& options, std::uint8_t* out);

void DecodeBC1(const std::uint8_t* block, std::uint8_t* rgba);  // BC1 and BC1a
void DecodeBC2(const std::uint8_t* block, std::uint8_t* rgba);
void DecodeBC3(const std::uint8_t* block, std::uint8_t* rgba);
void DecodeBC4(const std::uint8_t* block, std::uint8_t* rgba);
void DecodeBC5(const std::uint8_t* block, std::uint8_t* rgba);
void DecodeBC7(const std::uint8_t* block, std::uint8_t* rgba);

}  // namespace bcn
