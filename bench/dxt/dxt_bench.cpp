// DXT1 and DXT5 compression speed (MPix/s) and RGB PSNR on the shared images, beside stb_dxt
// (default mode) and libsquish (default cluster fit, and its fast range fit). Single thread.
// The peers are measured here only; nothing of theirs is used by the product.
#include <benchmark/benchmark.h>

#include <squish.h>

#include <cstring>
#include <string>
#include <vector>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include "api/d3d8.h"
#include "bench/common/bench_images.h"
#include "dxt/block_codec.h"
#include "pixel/box_converter.h"

namespace {

struct Prepared {
  const BenchImage* image;
  std::vector<std::uint8_t> rgba;  // R, G, B, A bytes for the peers
};

using Compressor = void (*)(const Prepared& in, bool dxt5, std::vector<std::uint8_t>& out);

// A DXT5 block carries a separate alpha block, hence the larger size. Every loop below steps its
// output by this amount per 4 x 4 block.
std::uint32_t BlockBytes(bool dxt5) { return dxt5 ? dxt::kAlphaBlockBytes : dxt::kColorBlockBytes; }

// The block codec on one block row at a time, as the surface codec hands it blocks.
void OursBlockCodec(const Prepared& in, bool dxt5, std::vector<std::uint8_t>& out) {
  const BenchImage& im = *in.image;
  // One BlockPixels per block across. Widths here are multiples of 4 because PreparedImages skips
  // the others, so width / 4 loses no pixels.
  std::vector<dxt::BlockPixels> row(im.width / 4);
  std::uint8_t* dest = out.data();
  // dest advances by one whole block row of output after each row, for example 128 blocks for a
  // 512-pixel-wide image.
  for (std::uint32_t by = 0; by < im.height / 4; ++by, dest += row.size() * BlockBytes(dxt5)) {
    // Each 16-byte memcpy moves one row of four A8R8G8B8 pixels into its block, and four rows fill
    // the block's 16 words.
    for (std::uint32_t bx = 0; bx < im.width / 4; ++bx)
      for (std::uint32_t r = 0; r < 4; ++r)
        std::memcpy(&row[bx].argb[4 * r], &im.argb[std::size_t(by * 4 + r) * im.width + bx * 4], 16);
    if (dxt5) {
      dxt::CompressBlocksInterpolatedAlpha(row.data(), std::uint32_t(row.size()), dest);
    } else {
      dxt::CompressBlocksDXT1(row.data(), std::uint32_t(row.size()), dest);
    }
  }
}

void OursConvertBox(const Prepared& in, bool dxt5, std::vector<std::uint8_t>& out) {
  const BenchImage& im = *in.image;
  // The source pitch is width times four bytes. SurfaceBox takes a non-const pointer, hence the
  // cast.
  const pixel::PixelBox src = pixel::SurfaceBox(const_cast<std::uint32_t*>(im.argb.data()), D3DFMT_A8R8G8B8,
                                                im.width * 4, im.width, im.height);
  // For the block format the pitch is one row of blocks: width / 4 blocks times the block size.
  pixel::PixelBox dst = pixel::SurfaceBox(out.data(), dxt5 ? D3DFMT_DXT5 : D3DFMT_DXT1,
                                          im.width / 4 * BlockBytes(dxt5), im.width, im.height);
  pixel::BoxConverter().ConvertBox(dst, src, pixel::FilterSelNone);
}

void StbDxt(const Prepared& in, bool dxt5, std::vector<std::uint8_t>& out) {
  const BenchImage& im = *in.image;
  std::uint8_t* dest = out.data();
  for (std::uint32_t by = 0; by < im.height / 4; ++by) {
    for (std::uint32_t bx = 0; bx < im.width / 4; ++bx, dest += BlockBytes(dxt5)) {
      std::uint8_t block[64];
      // Gathers the 4 x 4 block as 64 RGBA bytes, 16 per row. The third argument of
      // stb_compress_dxt_block asks for the alpha block when it is 1.
      for (std::uint32_t r = 0; r < 4; ++r)
        std::memcpy(block + 16 * r, &in.rgba[(std::size_t(by * 4 + r) * im.width + bx * 4) * 4], 16);
      stb_compress_dxt_block(dest, block, dxt5 ? 1 : 0, STB_DXT_NORMAL);
    }
  }
}

void SquishClusterFit(const Prepared& in, bool dxt5, std::vector<std::uint8_t>& out) {
  // libsquish compresses the whole image in one call from RGBA bytes and writes the blocks into
  // out.
  squish::CompressImage(in.rgba.data(), int(in.image->width), int(in.image->height), out.data(),
                        dxt5 ? squish::kDxt5 : squish::kDxt1);
}

void SquishRangeFit(const Prepared& in, bool dxt5, std::vector<std::uint8_t>& out) {
  // kColourRangeFit replaces the default cluster fit with the range fit named in the file's
  // header.
  squish::CompressImage(in.rgba.data(), int(in.image->width), int(in.image->height), out.data(),
                        (dxt5 ? squish::kDxt5 : squish::kDxt1) | squish::kColourRangeFit);
}

struct Entry {
  const char* name;
  Compressor compress;
};
constexpr Entry kCompressors[] = {
    {"ours_block", &OursBlockCodec},       {"ours_convertbox", &OursConvertBox}, {"stb_dxt", &StbDxt},
    {"squish_cluster", &SquishClusterFit}, {"squish_range", &SquishRangeFit},
};

// Every compressor's output is decoded by the same decoder, so the PSNR rows differ only in the
// blocks written. Blocks are read in row-major order, one block row after another.
std::vector<std::uint32_t> Decode(const BenchImage& im, bool dxt5, const std::vector<std::uint8_t>& blocks) {
  std::vector<std::uint32_t> out(im.argb.size());
  const std::uint8_t* block = blocks.data();
  for (std::uint32_t by = 0; by < im.height / 4; ++by) {
    for (std::uint32_t bx = 0; bx < im.width / 4; ++bx, block += BlockBytes(dxt5)) {
      dxt::BlockPixels p;
      if (dxt5) {
        dxt::DecompressBlockInterpolatedAlpha(block, p);
      } else {
        dxt::DecompressBlockDXT1(block, p);
      }
      for (std::uint32_t r = 0; r < 4; ++r)
        std::memcpy(&out[std::size_t(by * 4 + r) * im.width + bx * 4], &p.argb[4 * r], 16);
    }
  }
  return out;
}

void Run(benchmark::State& state, const Prepared* in, bool dxt5, Compressor compress) {
  const BenchImage& im = *in->image;
  // Sized for whole blocks only and allocated once, outside the timed loop.
  std::vector<std::uint8_t> out(std::size_t(im.width / 4) * (im.height / 4) * BlockBytes(dxt5));
  for (auto _ : state) {
    compress(*in, dxt5, out);
    benchmark::DoNotOptimize(out.data());
  }
  const double pixels = double(im.width) * im.height;
  // kIsRate divides the total pixels over all iterations by the elapsed time.
  state.counters["MPix/s"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  // PSNR comes from the output of the last timed iteration and is computed after timing has ended.
  state.counters["PSNR"] = RgbPsnr(im, Decode(im, dxt5, out));
}

std::vector<Prepared>& PreparedImages() {
  // Static, so the Prepared pointers handed to RegisterBenchmark in main stay valid while the
  // benchmarks run.
  static std::vector<Prepared> prepared = [] {
    std::vector<Prepared> all;
    for (const BenchImage& im : BenchImages()) {
      // Images with a side that is not a multiple of 4 are skipped, so no compressor ever sees a
      // partial block.
      if (im.width % 4 || im.height % 4) continue;
      Prepared p{&im, std::vector<std::uint8_t>(im.argb.size() * 4)};
      for (std::size_t i = 0; i < im.argb.size(); ++i) {
        const std::uint32_t v = im.argb[i];
        // Reorders each A8R8G8B8 word into R, G, B, A bytes for the peers.
        p.rgba[4 * i] = std::uint8_t(v >> 16), p.rgba[4 * i + 1] = std::uint8_t(v >> 8);
        p.rgba[4 * i + 2] = std::uint8_t(v), p.rgba[4 * i + 3] = std::uint8_t(v >> 24);
      }
      all.push_back(std::move(p));
    }
    return all;
  }();
  return prepared;
}

}  // namespace

int main(int argc, char** argv) {
  // Registers ten benchmarks per image: the five compressors for DXT1, then the same five for
  // DXT5, each named DXT1/ or DXT5/ followed by the image and compressor names. Registration comes
  // before Initialize, so command-line filters apply to these benchmarks.
  for (const Prepared& p : PreparedImages())
    for (bool dxt5 : {false, true})
      for (const Entry& e : kCompressors)
        benchmark::RegisterBenchmark((std::string(dxt5 ? "DXT5/" : "DXT1/") + p.image->name + "/" + e.name).c_str(),
                                     Run, &p, dxt5, e.compress)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
