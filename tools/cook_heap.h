// The heap policy of a cook run. Its stages (decoded image, level 0, float levels, blocks, the
// file) each take and free buffers of megabytes; by default every such buffer is a fresh mapping
// whose pages fault in one by one, which costs cook more than some of the stages themselves.
#pragma once

namespace tools {

// Large buffers come from the heap and freed ones stay there for the next stage; the first
// stretch of heap is marked for huge pages where the kernel offers them. Call once before the
// first large allocation. Only speed changes: what is allocated, and the output, stay the same.
void KeepHeapForCookStages();

}  // namespace tools
