// The tent filter: the general resampler of the conversion pipeline, any ratio per axis.
//
// Each source pixel is a tent of half-width one source pixel on its centre; each destination
// pixel receives the integral of every tent over its own extent. The weights of one axis are
// built once into a TentTable; the paths (BoxConverter::ResampleTent2D / ResampleTent3D) then
// scatter every decoded source row into the destination rows it touches and encode each row as
// soon as its weights are complete. Entries of 1e-5 or less are dropped.
#pragma once

#include <cstdint>
#include <memory>

namespace pixel {

struct TentEntry {
  std::int32_t index;  // destination index
  float weight;
};

// One source index's entries, in the order they were produced.
struct TentRecord {
  const TentEntry* first;
  const TentEntry* last;  // one past the end
  const TentEntry* begin() const { return first; }
  const TentEntry* end() const { return last; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(last - first); }
};

// The weights of one axis from sourceSize to destinationSize pixels.
class TentTable {
 public:
  TentRecord Record(std::uint32_t source) const { return {&entries[starts[source]], &entries[starts[source + 1]]}; }

  std::uint32_t sourceSize = 0;
  std::uint32_t longestRecord = 0;          // most entries of any one record
  std::unique_ptr<std::uint32_t[]> starts;  // sourceSize + 1 offsets into entries
  std::unique_ptr<TentEntry[]> entries;
};

// Weights from S source to D destination pixels; wrap continues the edge tents at the opposite
// edge, otherwise the outer halves of the edge tents are flat. Null when S or D is 0 or memory
// runs out. The caller owns the table.
std::unique_ptr<TentTable> BuildTentTable(std::uint32_t sourceSize, std::uint32_t destinationSize, bool wrap);

}  // namespace pixel
