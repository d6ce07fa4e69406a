// Writing an output: a file that appears complete or not at all, or standard output ("-"), from
// pieces of memory written one after another, optionally hashed on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/result_messages.h"
#include "tools/sha256.h"

namespace tools {

// An output file as ranges of memory in file order (the file is their concatenation) and the
// object that keeps that memory alive until it is written: the file's bytes need not exist in one
// place (a DDS file is its header bytes and the texture's own level memory, a PNG file the
// blocks its writer filled).
struct OutputPieces {
  std::vector<std::span<const std::uint8_t>> pieces;
  std::shared_ptr<const void> owner;  // owns the memory of every piece

  std::uint64_t Size() const;
};

// Writes the pieces (the caller's) in order to the named file through imageio::AtomicFile, or to
// standard output for "-"; with `digest`, every byte written is also given to it. Small pieces
// are gathered so that a file of many short rows takes few writes. Failures are I/O (or out of
// memory) in the system's words; a failed file leaves nothing behind.
ToolError WriteOutput(const std::string& name, std::span<const std::span<const std::uint8_t>> pieces,
                      Sha256* digest = nullptr);

// The bytes (the caller's) as one piece.
ToolError WriteOutput(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace tools
