// Conversion and resampling rates in MPix/s, each beside memcpy's pixel rate over the same bytes
// measured in the same run (counter "memcpy_MPix/s"; BM_Memcpy times the peer like the rest), and
// the resampling beside pixman's scaling of the same image.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <time.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "api/d3d8.h"
#include "base/worker_pool.h"
#include "pixel/box_converter.h"
#include "pixel/format_table.h"
#include "pixel/linear_bgra.h"
#include "pixel/linear_taps.h"
#include "tests/support/test_surface.h"

namespace {

constexpr std::uint32_t kSide = 2048;
constexpr std::uint32_t kResampled = 1000;

// A surface of random bytes in the format, seeded with the format's code.
TestSurface Image(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
  TestSurface surface(format, width, height);
  surface.Randomize(format);
  return surface;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// memcpy's rate, in pixels of the given size per second, over a buffer of that many bytes; timed
// like the benchmarks themselves (thread CPU time over many copies), so busy machines skew both alike.
double MemcpyMPixPerSecond(std::size_t bytes, std::size_t bytesPerPixel) {
  static std::map<std::size_t, double> measured;
  auto it = measured.find(bytes);
  if (it == measured.end()) {
    std::vector<std::uint8_t> from(bytes, 1), to(bytes, 0);
    constexpr int kCopies = 100;
    const double t0 = ThreadCpuSeconds();
    for (int i = 0; i < kCopies; ++i) {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
    it = measured.emplace(bytes, double(bytes) * kCopies / (ThreadCpuSeconds() - t0)).first;
  }
  return it->second / double(bytesPerPixel) / 1e6;
}

// Rates for `pixels` pixels per iteration, against memcpy over the source image's bytes.
void Report(benchmark::State& state, double pixels, const TestSurface& src) {
  state.counters["MPix"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  const double peer = MemcpyMPixPerSecond(src.slicePitch, src.slicePitch / (std::size_t(src.width) * src.height));
  state.counters["memcpy_MPix/s"] = peer;
}

void RunConvertBox(benchmark::State& state, std::uint32_t dstFormat, std::uint32_t srcFormat, std::uint32_t dstSide,
                   pixel::FilterMode filter) {
  TestSurface src = Image(srcFormat, kSide, kSide), dst = Image(dstFormat, dstSide, dstSide);
  for (auto _ : state) {
    pixel::BoxConverter converter;
    pixel::PixelBox d = dst.Whole();
    if (converter.ConvertBox(d, src.Whole(), filter) != S_OK) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(dst.bytes.data());
  }
  Report(state, double(dstSide) * dstSide, src);
}

// The peer itself, timed like the others.
void BM_Memcpy(benchmark::State& state) {
  TestSurface src = Image(21, kSide, kSide), dst = Image(21, kSide, kSide);
  for (auto _ : state) {
    std::memcpy(dst.bytes.data(), src.bytes.data(), src.bytes.size());
    benchmark::DoNotOptimize(dst.bytes.data());
  }
  Report(state, double(kSide) * kSide, src);
}

void BM_A8R8G8B8_to_R5G6B5(benchmark::State& s) { RunConvertBox(s, 23, 21, kSide, pixel::FilterSelPoint); }
void BM_A8R8G8B8_to_R5G6B5_Dither(benchmark::State& s) {
  RunConvertBox(s, 23, 21, kSide, pixel::FilterSelPoint | pixel::FilterDither);
}
void BM_X8R8G8B8_to_A8R8G8B8(benchmark::State& s) { RunConvertBox(s, 21, 22, kSide, pixel::FilterSelPoint); }
void BM_CopyRaw(benchmark::State& s) { RunConvertBox(s, 21, 21, kSide, pixel::FilterSelPoint); }
// Halving rates count source pixels, like memcpy's.
void BM_HalveRaw(benchmark::State& s) {
  RunConvertBox(s, 21, 21, kSide / 2, pixel::FilterSelBox);
  s.counters["MPix"] =
      benchmark::Counter(double(kSide) * kSide * double(s.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
void BM_HalveFloat(benchmark::State& state) {
  TestSurface src = Image(21, kSide, kSide), dst = Image(21, kSide / 2, kSide / 2);
  for (auto _ : state) {
    pixel::BoxConverter c;
    c.srcCodec = pixel::CreatePixelCodec(src.Whole());
    c.dstCodec = pixel::CreatePixelCodec(dst.Whole());
    c.filter = pixel::FilterSelBox;
    if (c.HalveFloat2D() != S_OK) state.SkipWithError("float box failed");
    benchmark::DoNotOptimize(dst.bytes.data());
  }
  Report(state, double(kSide) * kSide, src);
}
// Resampling rates count destination pixels, on one thread like memcpy's, and on two (their
// variants run on wall time, the rate both cores give).
void RunResample(benchmark::State& s, std::uint32_t format, pixel::FilterMode filter, unsigned threads = 1) {
  base::SetWorkerLimit(threads);
  RunConvertBox(s, format, format, kResampled, filter);
  base::SetWorkerLimit(0);
}
void BM_Point_2048_to_1000_A8R8G8B8(benchmark::State& s) { RunResample(s, D3DFMT_A8R8G8B8, pixel::FilterSelPoint); }
void BM_Linear_2048_to_1000_A8R8G8B8(benchmark::State& s) { RunResample(s, D3DFMT_A8R8G8B8, pixel::FilterSelLinear); }
void BM_Point_2048_to_1000_X8R8G8B8(benchmark::State& s) { RunResample(s, D3DFMT_X8R8G8B8, pixel::FilterSelPoint); }
void BM_Linear_2048_to_1000_X8R8G8B8(benchmark::State& s) { RunResample(s, D3DFMT_X8R8G8B8, pixel::FilterSelLinear); }
void BM_Point_2048_to_1000_A8R8G8B8_2threads(benchmark::State& s) {
  RunResample(s, D3DFMT_A8R8G8B8, pixel::FilterSelPoint, 2);
}
void BM_Linear_2048_to_1000_A8R8G8B8_2threads(benchmark::State& s) {
  RunResample(s, D3DFMT_A8R8G8B8, pixel::FilterSelLinear, 2);
}

// The four-byte linear band on one vector kernel, the others measured in the same run.
void BM_LinearKernel_2048_to_1000(benchmark::State& state) {
  const auto kernel = pixel::LinearBgraKernel(state.range(0));
  if (!pixel::LinearBgraKernelRuns(kernel)) return state.SkipWithError("this CPU lacks the kernel");
  TestSurface src = Image(D3DFMT_A8R8G8B8, kSide, kSide), dst = Image(D3DFMT_A8R8G8B8, kResampled, kResampled);
  const auto xTaps = pixel::BuildLinearTaps(kResampled, kSide, true);
  const auto yTaps = pixel::BuildLinearTaps(kResampled, kSide, true);
  const auto srcCodec = pixel::CreatePixelCodec(src.Whole());
  const auto dstCodec = pixel::CreatePixelCodec(dst.Whole());
  for (auto _ : state) {
    const auto band = pixel::MakeLinearBgraBand(*srcCodec, *dstCodec, xTaps.get(), yTaps.get(), kernel);
    band->Rows(0, kResampled);
    benchmark::DoNotOptimize(dst.bytes.data());
  }
  Report(state, double(kResampled) * kResampled, src);
}

// pixman scaling the same image to the same size: its bilinear filter works in integers with 7-bit
// weights (not our bits, a yardstick of what integer arithmetic gives), its nearest filter copies.
void RunPixmanScale(benchmark::State& state, pixman_filter_t filter) {
  TestSurface src = Image(D3DFMT_A8R8G8B8, kSide, kSide), dst = Image(D3DFMT_A8R8G8B8, kResampled, kResampled);
  pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, int(kSide), int(kSide),
                                                  reinterpret_cast<std::uint32_t*>(src.bytes.data()), int(src.pitch));
  pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, int(kResampled), int(kResampled),
                                                reinterpret_cast<std::uint32_t*>(dst.bytes.data()), int(dst.pitch));
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(kSide) / kResampled),
                              pixman_double_to_fixed(double(kSide) / kResampled));
  pixman_image_set_transform(from, &scale);
  pixman_image_set_filter(from, filter, nullptr, 0);
  pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, int(kResampled), int(kResampled));
    benchmark::DoNotOptimize(dst.bytes.data());
  }
  pixman_image_unref(from);
  pixman_image_unref(to);
  Report(state, double(kResampled) * kResampled, src);
}
void BM_PixmanBilinear_2048_to_1000(benchmark::State& s) { RunPixmanScale(s, PIXMAN_FILTER_BILINEAR); }
void BM_PixmanNearest_2048_to_1000(benchmark::State& s) { RunPixmanScale(s, PIXMAN_FILTER_NEAREST); }

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A8R8G8B8_to_R5G6B5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A8R8G8B8_to_R5G6B5_Dither)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X8R8G8B8_to_A8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalveRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalveFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Point_2048_to_1000_A8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Linear_2048_to_1000_A8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Point_2048_to_1000_X8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Linear_2048_to_1000_X8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Point_2048_to_1000_A8R8G8B8_2threads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Linear_2048_to_1000_A8R8G8B8_2threads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanNearest_2048_to_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBilinear_2048_to_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearKernel_2048_to_1000)
    ->ArgName("sse2_avx2_avx512")
    ->DenseRange(int(pixel::LinearBgraKernel::kSse2), int(pixel::LinearBgraKernel::kAvx512))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
