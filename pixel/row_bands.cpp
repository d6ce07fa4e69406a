// Bands of destination rows run side by side, each on codecs of its own.
#include <algorithm>

#include "base/worker_pool.h"
#include "pixel/box_converter.h"
#include "pixel/format_table.h"

namespace pixel {

namespace {

// Below this many destination pixels a band costs more to hand over than it saves.
constexpr std::uint64_t kMinBandPixels = std::uint64_t{1} << 16;

// Bands per thread: the pool hands each band to whichever thread is free, so a thread slowed by
// costlier rows or by other programs on its core leaves more of the bands to the others instead of
// holding the whole conversion back by its share.
constexpr std::uint64_t kBandsPerThread = 4;

struct Band {
  std::unique_ptr<PixelCodec> src, dst;
  std::unique_ptr<RowBand> work;
};

}  // namespace

std::vector<std::uint32_t> BoxConverter::BandCuts() const {
  const PixelCodec& d = *dstCodec;
  std::vector<std::uint32_t> cuts{0};
  if (srcBox && dstBox && d.depth == 1 && srcCodec->depth == 1) {
    const std::uint64_t pixels = std::uint64_t(d.width) * d.height;
    const unsigned threads = base::WorkerLimit();
    const std::uint64_t wanted = threads == 1 ? 1 : std::uint64_t(threads) * kBandsPerThread;
    const std::uint64_t bands = std::min(wanted, pixels / kMinBandPixels);
    // A grouped codec's work box is in surface rows; its bands start where its unit rows do.
    const std::uint64_t align = d.plainLayout ? 1 : FindAnyFormat(d.format)->block.height;
    for (std::uint64_t k = 1; k < bands; ++k) {
      const std::uint64_t surfaceRow = d.top + d.height * k / bands;
      const std::uint64_t cut = (surfaceRow + align - 1) / align * align - d.top;
      if (cut > cuts.back() && cut < d.height) cuts.push_back(std::uint32_t(cut));
    }
  }
  cuts.push_back(d.height);
  return cuts;
}

HRESULT BoxConverter::RunInBands(const MakeRowBand& make, HRESULT outOfMemory) {
  const std::vector<std::uint32_t> cuts = BandCuts();
  if (cuts.size() > 2) {
    std::vector<Band> bands(cuts.size() - 1);
    bool ready = true;
    for (Band& band : bands) {
      band.dst = CreatePixelCodec(*dstBox);
      band.src = band.dst ? CreatePixelCodec(*srcBox) : nullptr;
      band.work = band.src ? make(*band.src, *band.dst) : nullptr;
      ready = ready && band.work;
    }
    if (ready) {
      base::ParallelFor(std::uint32_t(bands.size()), [&](std::uint32_t k) {
        bands[k].work->Rows(cuts[k], cuts[k + 1]);
        // Here, on the band's thread: a DXT codec encodes its last block row as it goes.
        bands[k].work.reset();
        bands[k].dst.reset();
        bands[k].src.reset();
      });
      return S_OK;
    }
  }
  // One band on the converter's own codecs (also when the bands' codecs could not all be had).
  const std::unique_ptr<RowBand> whole = make(*srcCodec, *dstCodec);
  if (!whole) return outOfMemory;
  whole->Rows(0, dstCodec->height);
  return S_OK;
}

}  // namespace pixel
