#include "base/page_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace base {

namespace {

std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t step) { return (value + step - 1) / step * step; }

}  // namespace

PageBlock::PageBlock(std::uint64_t bytes) : bytes_(bytes) {
  if (bytes > SIZE_MAX - 2 * kHugePageBytes) throw std::bad_alloc();
  if (bytes < kHugePageBytes) {
    bits_ = static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
    if (bits_ == nullptr) throw std::bad_alloc();
    return;
  }
  // Map one huge page more than needed, then give back the head before the first 2 MiB boundary
  // and the tail past the block, so the block starts on a huge page.
  const std::size_t length = RoundUp(bytes, 4096);
  const std::size_t reserved = length + kHugePageBytes;
  void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = RoundUp(first, kHugePageBytes);
  if (aligned > first) munmap(mapped, aligned - first);
  const std::uintptr_t end = aligned + length;
  if (first + reserved > end) munmap(reinterpret_cast<void*>(end), first + reserved - end);
  mapping_ = reinterpret_cast<void*>(aligned);
  mappingBytes_ = length;
  bits_ = static_cast<std::uint8_t*>(mapping_);
  AdviseHugePages(mapping_, mappingBytes_);
}

PageBlock::~PageBlock() {
  if (mapping_ != nullptr) {
    munmap(mapping_, mappingBytes_);
  } else {
    std::free(bits_);
  }
}

void AdviseHugePages(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto begin = RoundUp(reinterpret_cast<std::uintptr_t>(start), kHugePageBytes);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) / kHugePageBytes * kHugePageBytes;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice only
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace base
