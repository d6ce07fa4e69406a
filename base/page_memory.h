// Large blocks of memory in whole pages, straight from the kernel.
//
// A fresh page is zero and costs a fault when first touched; on the virtual machines this runs on a
// fault costs several microseconds, so a 16 MiB buffer in 4 KiB pages pays for 4096 of them. Where
// the kernel offers transparent huge pages for advised memory, a block's 2 MiB-aligned part comes
// in huge pages instead: one fault (and one kernel clearing pass) per 2 MiB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace base {

// Below this size a block is not worth a mapping of its own (no huge page fits in it).
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Zero-filled memory of a fixed size; small blocks come from calloc, large ones from their own
// mapping, so no clearing pass ever runs in user space. Owns its memory; not copyable.
class PageBlock {
 public:
  // Throws std::bad_alloc when the memory cannot be had. A size of 0 gives a valid, empty block.
  explicit PageBlock(std::uint64_t bytes);
  ~PageBlock();
  PageBlock(const PageBlock&) = delete;
  PageBlock& operator=(const PageBlock&) = delete;

  std::uint8_t* Bits() const { return bits_; }
  std::uint64_t Bytes() const { return bytes_; }
  // True when the block has a mapping of its own (and so may be in huge pages).
  bool Mapped() const { return mapping_ != nullptr; }

 private:
  std::uint8_t* bits_ = nullptr;
  std::uint64_t bytes_ = 0;
  void* mapping_ = nullptr;  // start and length of the block's own mapping, if it has one
  std::size_t mappingBytes_ = 0;
};

// Tells the kernel that the whole huge pages inside [start, start + bytes) may be backed by huge
// pages when they are first touched. For buffers the caller allocated itself (new[], malloc);
// does nothing for small buffers or where the kernel has no such advice.
void AdviseHugePages(void* start, std::size_t bytes);

}  // namespace base
