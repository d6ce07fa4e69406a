// Reading an input whole into memory: a regular file or standard input ("-"). Reading (rather
// than mapping) means a file that another process truncates or grows meanwhile fails alone with a
// message, never with a signal, and its size is taken once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/result_messages.h"

namespace tools {

// The name that stands for standard input (as an input) and standard output (as an output).
inline constexpr std::string_view kStandardStream = "-";

// The readers take sizes of 32 bits.
inline constexpr std::uint64_t kLargestInputBytes = 0xFFFFFFFFu;

// Whether two names are one file: the same path once normalised, or the same device and inode.
bool SameFile(const std::string& a, const std::string& b);

class InputBytes {
 public:
  std::span<const std::uint8_t> Bytes() const { return {data_.get(), size_}; }

  // Reads the named file, or standard input for "-". Anything but a regular file (a folder, a
  // FIFO, a device) is refused at once, without reading or waiting; so are empty files and files
  // larger than kLargestInputBytes. Standard input may be a pipe. On failure the object is empty.
  ToolError Read(const std::string& name);

 private:
  ToolError ReadStandardInput();
  ToolError ReadFile(const std::string& name);

  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

}  // namespace tools
