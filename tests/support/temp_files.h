// Temporary files and folders for tests: names no other test process uses, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/image_bytes.h"

// A path in the temporary directory carrying this process's id, so parallel test processes
// never collide.
std::string TempPath(const std::string& name);
// Writes bytes to a new file at TempPath(name) and returns its path.
std::string WriteTempFile(const std::string& name, const Bytes& bytes);
// Writes bytes to a file at path, replacing what was there.
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

// A fresh folder for one test, named after the process and the running test; removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The reading end of a FIFO, opened without waiting before a writer comes, so a test whose writer
// never opens the FIFO fails instead of hanging. Open() is false when `path` is not a FIFO; Drain()
// returns what the writers wrote (less than the pipe's capacity) once they have closed it.
class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& path);
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool Open() const { return fd_ >= 0; }
  Bytes Drain();

 private:
  int fd_ = -1;
};
