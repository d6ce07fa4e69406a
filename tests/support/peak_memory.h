// The peak resident memory of this process over a stretch of a test, from the kernel's own
// high-water mark (/proc/self/status), which writing 5 to /proc/self/clear_refs resets.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

class PeakMemory {
 public:
  // Lowers the high-water mark to what is resident now; false when the kernel does not allow it.
  bool Start() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    if (!clear) return false;
    start_ = StatusBytes("VmRSS:");
    return start_ != 0;
  }
  // How far the peak rose above what was resident at Start, in bytes.
  std::uint64_t Growth() const {
    const std::uint64_t peak = StatusBytes("VmHWM:");
    return peak > start_ ? peak - start_ : 0;
  }

 private:
  static std::uint64_t StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.compare(0, field.size(), field) == 0) return std::stoull(line.substr(field.size())) * 1024;
    return 0;
  }

  std::uint64_t start_ = 0;
};
