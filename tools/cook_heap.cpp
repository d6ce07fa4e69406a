#include "tools/cook_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace tools {

namespace {

constexpr int kNeverMap = 1 << 30;               // buffers up to 1 GiB come from the heap
constexpr int kNeverTrim = 1 << 30;              // freed heap is kept for the next stage
constexpr std::size_t kFirstStretch = 64 << 20;  // holds every stage of a 2048 x 2048 texture's small levels
constexpr std::uintptr_t kHugePage = 2 << 20;

}  // namespace

void KeepHeapForCookStages() {
  mallopt(M_MMAP_THRESHOLD, kNeverMap);
  mallopt(M_TRIM_THRESHOLD, kNeverTrim);
  // One allocation of the first stretch grows the heap (untouched, so no memory is used yet); its
  // whole huge pages are asked for huge pages, a hint that a kernel without them ignores. Freed,
  // the stretch stays the heap's top, where the stages' buffers come from.
  void* stretch = std::malloc(kFirstStretch);
  if (stretch == nullptr) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(stretch);
  const std::uintptr_t start = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (begin + kFirstStretch) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  std::free(stretch);
}

}  // namespace tools
