/*
 * Makes per-process temporary paths and folders, and reads FIFOs without blocking. Names carry the
 * process id, and TempFolder also adds the running test's name.
 */
#include "tests/support/temp_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

std::string TempPath(const std::string& name) {
  // gtest's TempDir ends with a separator: name a.bmp in process 123 gives TempDir +
  // plenvora_123_a.bmp.
  return testing::TempDir() + "plenvora_" + std::to_string(getpid()) + "_" + name;
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
  const std::string path = TempPath(name);
  WriteFileBytes(path, bytes);
  return path;
}

TempFolder::TempFolder() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised names
  path_ = std::filesystem::temp_directory_path() / ("plenvora-" + std::to_string(getpid()) + "-" + name);
  std::error_code ignored;
  // Clears anything left under the same name; errors are ignored, so a missing folder is fine.
  std::filesystem::remove_all(path_, ignored);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

FifoReader::FifoReader(const std::filesystem::path& path) {
  // A non-blocking open of a FIFO's read end succeeds with no writer yet. A path that is not a
  // FIFO leaves fd_ at -1.
  if (std::filesystem::is_fifo(path)) fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

FifoReader::~FifoReader() {
  if (fd_ >= 0) close(fd_);
}

Bytes FifoReader::Drain() {
  Bytes bytes;
  std::uint8_t chunk[4096];
  // Stops at end of file, once every writer has closed, or at the first failing read, such as
  // EAGAIN while a writer is open but has written nothing.
  for (ssize_t got; fd_ >= 0 && (got = read(fd_, chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
  return bytes;
}
