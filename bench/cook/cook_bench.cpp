// Full mip chains of every bench image in sRGB mode, MPix/s of level-0 pixels, from 8-bit RGBA in
// to 8-bit RGBA levels out: ours with the box filter and with Lanczos-3, on one thread (thread CPU
// time) and on all cores (wall time), beside stb_image_resize building the same chain level from
// level (sRGB, weighted by alpha when the image has it) with its box filter and with Catmull-Rom,
// its sharpest kernel. Each row also prints the PSNR of level 1 against a plain double-precision box
// reference (linear light, alpha-weighted, exact curve), so the speed of each chain sits beside its
// accuracy; for the windowed kernels it measures distance from the box, not quality.
// The peer is measured here only; nothing of it is used by the product.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include "bench/common/bench_images.h"
#include "cook/mip_chain.h"
#include "cook/mip_chain_rgba8.h"
#include "cook/srgb.h"

namespace {

// Bytes R, G, B, A of a bench image (which holds A8R8G8B8 words).
std::vector<std::uint8_t> Rgba8Of(const BenchImage& image) {
  std::vector<std::uint8_t> bytes(image.argb.size() * 4);
  for (std::size_t i = 0; i < image.argb.size(); ++i) {
    const std::uint32_t p = image.argb[i];
    bytes[i * 4] = std::uint8_t(p >> 16), bytes[i * 4 + 1] = std::uint8_t(p >> 8);
    bytes[i * 4 + 2] = std::uint8_t(p), bytes[i * 4 + 3] = std::uint8_t(p >> 24);
  }
  return bytes;
}

// A chain's levels, level 0 first, one 8-bit image each; kept across iterations so every builder
// writes into memory it has used before.
using Chain = std::vector<cook::Rgba8Surface>;

Chain EmptyChain(std::uint32_t w, std::uint32_t h) {
  Chain chain(cook::FullChainLevels({w, h, 1}));
  for (std::uint32_t n = 0; n < chain.size(); ++n) {
    const cook::Size3 s = cook::LevelSize({w, h, 1}, n);
    chain[n].resize(1);
    chain[n][0] = {s.width, s.height, std::vector<std::uint8_t>(std::size_t(s.width) * s.height * 4)};
  }
  return chain;
}

struct Job {
  const BenchImage* image;
  cook::Rgba8Surface level0;
  std::vector<std::uint8_t> levelOne;  // the reference level 1, made by the first benchmark that needs it
};

using ChainBuilder = void (*)(const Job& job, bool windowed, Chain& out);

void Ours(const Job& job, bool windowed, unsigned threads, Chain& out) {
  cook::MipOptions options;
  options.filter.resample.filter = windowed ? cook::FilterKind::kLanczos3 : cook::FilterKind::kBox;
  options.filter.resample.threads = threads;
  options.filter.alphaWeighted = job.image->hasAlpha;
  cook::BuildMipChainRgba8(job.level0, cook::ColorSpace::kSrgb, options, out);
}
void OursOneThread(const Job& job, bool windowed, Chain& out) { Ours(job, windowed, 1, out); }
void OursAllCores(const Job& job, bool windowed, Chain& out) { Ours(job, windowed, 0, out); }

void Stb(const Job& job, bool windowed, Chain& out) {
  out[0][0].bytes = job.level0[0].bytes;
  for (std::size_t n = 1; n < out.size(); ++n) {
    const cook::Rgba8Image& from = out[n - 1][0];
    cook::Rgba8Image& to = out[n][0];
    stbir_resize_uint8_generic(from.bytes.data(), int(from.width), int(from.height), int(from.width * 4),
                               to.bytes.data(), int(to.width), int(to.height), int(to.width * 4), 4,
                               job.image->hasAlpha ? 3 : STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                               windowed ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_BOX, STBIR_COLORSPACE_SRGB, nullptr);
  }
}

// Level 1 by the plain box: each 2 x 2 (or 3-wide at odd edges) block's area-weighted average in
// double precision, colour weighted by alpha, encoded with the exact curve.
std::vector<std::uint8_t> ReferenceLevelOne(const Job& job, std::uint32_t w1, std::uint32_t h1) {
  const std::uint32_t w = job.image->width, h = job.image->height;
  std::vector<std::uint8_t> out(std::size_t(w1) * h1 * 4);
  auto span = [](std::uint32_t i, std::uint32_t source, std::uint32_t dest, double& from, double& to) {
    from = double(i) * source / dest, to = double(i + 1) * source / dest;
  };
  for (std::uint32_t y = 0; y < h1; ++y)
    for (std::uint32_t x = 0; x < w1; ++x) {
      double x0, x1, y0, y1;
      span(x, w, w1, x0, x1);
      span(y, h, h1, y0, y1);
      double sum[4] = {0, 0, 0, 0}, plain[3] = {0, 0, 0}, area = 0;
      for (std::uint32_t sy = std::uint32_t(y0); double(sy) < y1; ++sy)
        for (std::uint32_t sx = std::uint32_t(x0); double(sx) < x1; ++sx) {
          const double cover =
              (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) * (std::min(y1, sy + 1.0) - std::max(y0, double(sy)));
          const std::uint8_t* p = &job.level0[0].bytes[(std::size_t(sy) * w + sx) * 4];
          const double a = job.image->hasAlpha ? p[3] / 255.0 : 1.0;
          for (int c = 0; c < 3; ++c) {
            sum[c] += cover * a * cook::SrgbToLinear(p[c] / 255.0);
            plain[c] += cover * cook::SrgbToLinear(p[c] / 255.0);
          }
          sum[3] += cover * a;
          area += cover;
        }
      std::uint8_t* o = &out[(std::size_t(y) * w1 + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const double linear = sum[3] > 0 ? sum[c] / sum[3] : plain[c] / area;
        o[c] = std::uint8_t(std::floor(255.0 * cook::LinearToSrgb(std::min(1.0, linear)) + 0.5));
      }
      o[3] = std::uint8_t(std::floor(255.0 * sum[3] / area + 0.5));
    }
  return out;
}

// PSNR of colour as it shows over black (each byte times its alpha / 255), so the colour of a nearly
// transparent pixel, which any kernel may set freely, counts as little as it shows.
double ShownColourPsnr(const std::vector<std::uint8_t>& reference, const std::vector<std::uint8_t>& level) {
  double squared = 0;
  for (std::size_t i = 0; i < reference.size(); i += 4)
    for (int c = 0; c < 3; ++c) {
      const double d = reference[i + c] * (reference[i + 3] / 255.0) - level[i + c] * (level[i + 3] / 255.0);
      squared += d * d;
    }
  if (squared == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * double(reference.size() / 4 * 3) / squared);
}

void Run(benchmark::State& state, Job* job, bool windowed, ChainBuilder build) {
  Chain chain = EmptyChain(job->image->width, job->image->height);
  build(*job, windowed, chain);  // warm-up: first use of the memory and the tables stays out of the timing
  for (auto _ : state) {
    build(*job, windowed, chain);
    benchmark::DoNotOptimize(chain.back()[0].bytes.data());
  }
  const double pixels = double(job->image->width) * job->image->height;
  state.counters["MPix/s"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  if (chain.size() < 2) return;
  if (job->levelOne.empty()) job->levelOne = ReferenceLevelOne(*job, chain[1][0].width, chain[1][0].height);
  state.counters["PSNR"] = ShownColourPsnr(job->levelOne, chain[1][0].bytes);
}

struct Builder {
  const char* name;
  bool windowed;
  ChainBuilder build;
  bool allCores;  // timed by the wall clock; single-thread rows by their thread's CPU time, which
                  // other work on a shared machine disturbs less
};
constexpr Builder kBuilders[] = {
    {"box/ours_1thread", false, &OursOneThread, false},
    {"box/ours", false, &OursAllCores, true},
    {"box/stbir_box", false, &Stb, false},
    {"windowed/ours_lanczos3_1thread", true, &OursOneThread, false},
    {"windowed/ours_lanczos3", true, &OursAllCores, true},
    {"windowed/stbir_catmullrom", true, &Stb, false},
};

}  // namespace

int main(int argc, char** argv) {
  static std::vector<Job> jobs;
  jobs.reserve(BenchImages().size());
  for (const BenchImage& image : BenchImages())
    jobs.push_back({&image, {{image.width, image.height, Rgba8Of(image)}}, {}});
  for (std::size_t i = 0; i < jobs.size(); ++i)
    for (const Builder& b : kBuilders) {
      auto* bench = benchmark::RegisterBenchmark(("MipChain/" + jobs[i].image->name + "/" + b.name).c_str(), Run,
                                                 &jobs[i], b.windowed, b.build);
      bench->Unit(benchmark::kMillisecond)->MinTime(0.2);
      if (b.allCores) bench->UseRealTime();
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
