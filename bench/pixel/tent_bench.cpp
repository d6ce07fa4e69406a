// Tent resampling speed (MPix/s of source pixels) through ConvertBox, beside stb_image_resize
// with its triangle filter (the same kernel) and with its default filters. Single thread.
// The peer is measured here only; nothing of it is used by the product.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include "api/d3d8.h"
#include "bench/common/bench_images.h"
#include "pixel/box_converter.h"

namespace {

// One case: the named bench image and the sides of the square read from it and written.
struct Resize {
  const char* image;
  std::uint32_t sourceSize, destinationSize;  // square crops from the image's top-left corner
};
// clang-format off
constexpr Resize kResizes[] = {
    {"hubble_2048_rgba", 2048, 1024}, {"hubble_2048_rgba", 2048, 700}, {"retina_2048", 2048, 1024},
    {"retina_2048", 2048, 700},       {"hubble_1024", 1000, 1333},
};
// clang-format on

using Resampler = void (*)(const BenchImage& im, std::uint32_t s, std::uint32_t d, std::vector<std::uint32_t>& out);

// Wraps the crop in place with the whole image's row pitch, so each of the s rows starts a full
// image row apart; clamping on both axes matches stb's STBIR_EDGE_CLAMP.
void OursTent(const BenchImage& im, std::uint32_t s, std::uint32_t d, std::vector<std::uint32_t>& out) {
  const pixel::PixelBox src =
      pixel::SurfaceBox(const_cast<std::uint32_t*>(im.argb.data()), D3DFMT_A8R8G8B8, im.width * 4, s, s);
  pixel::PixelBox dst = pixel::SurfaceBox(out.data(), D3DFMT_A8R8G8B8, d * 4, d, d);
  pixel::BoxConverter().ConvertBox(dst, src, pixel::FilterSelTent | pixel::FilterClampU | pixel::FilterClampV);
}

// Same crop and pitches as OursTent, with four channels, channel 3 as alpha, edge clamp and linear
// colour space, so only the implementation of the triangle filter differs.
void StbTriangle(const BenchImage& im, std::uint32_t s, std::uint32_t d, std::vector<std::uint32_t>& out) {
  stbir_resize_uint8_generic(reinterpret_cast<const unsigned char*>(im.argb.data()), int(s), int(s), int(im.width * 4),
                             reinterpret_cast<unsigned char*>(out.data()), int(d), int(d), int(d * 4), 4, 3, 0,
                             STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
}

// stb's plain call picks its own filters, edge mode and colour space, and names no alpha channel.
void StbDefault(const BenchImage& im, std::uint32_t s, std::uint32_t d, std::vector<std::uint32_t>& out) {
  stbir_resize_uint8(reinterpret_cast<const unsigned char*>(im.argb.data()), int(s), int(s), int(im.width * 4),
                     reinterpret_cast<unsigned char*>(out.data()), int(d), int(d), int(d * 4), 4);
}

struct Entry {
  const char* name;
  Resampler resample;
};
constexpr Entry kResamplers[] = {
    {"ours_tent", &OursTent}, {"stbir_triangle", &StbTriangle}, {"stbir_default", &StbDefault}};

// out is sized once for d x d pixels and reused by every iteration, so only the resample call is
// timed, not allocation.
void Run(benchmark::State& state, const BenchImage* im, Resize r, Resampler resample) {
  std::vector<std::uint32_t> out(std::size_t(r.destinationSize) * r.destinationSize);
  for (auto _ : state) {
    resample(*im, r.sourceSize, r.destinationSize, out);
    benchmark::DoNotOptimize(out.data());
  }
  // Source pixels are counted whatever the direction: the 1000-to-1333 upscale reports 1.0 MPix
  // per iteration, the 2048 cases 4.19.
  const double pixels = double(r.sourceSize) * r.sourceSize;
  state.counters["MPix/s"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  // Pairs every case with every resampler, named like hubble_2048_rgba/2048to700/ours_tent, each
  // run for at least 0.2 s.
  for (const Resize& r : kResizes) {
    const BenchImage* im = &FindBenchImage(r.image);
    for (const Entry& e : kResamplers)
      benchmark::RegisterBenchmark((std::string(r.image) + "/" + std::to_string(r.sourceSize) + "to" +
                                    std::to_string(r.destinationSize) + "/" + e.name)
                                       .c_str(),
                                   Run, im, r, e.resample)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.2);
  }
  // Comes after registration, so the command-line filter flags it parses can select among these
  // names.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
