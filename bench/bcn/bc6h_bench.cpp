// BC6H (bcn/bc6h.h) beside astcenc's 4x4 HDR blocks, the yardstick at the same 8 bits a texel (no
// BC6H encoder is installable here), on the HDR bench images (bench/make_hdr_images.py).
//
// Rows, per image: BC6H_UF16/IMAGE/ours_{fast,normal,high} and BC6H_SF16/IMAGE/ours_{...} (our
// encoder on one thread, encode only, in CPU time), BC6H_UF16/IMAGE/astcenc_{fast,medium,thorough}
// (astcenc -ch ... 4x4 -fast/-medium/-thorough -j 1 as a process; its time is the child's CPU time,
// which includes reading the .hdr, a few per cent of the encode).
// Counters: MPix/s, and RMSLE: the RMS over the RGB values of log2(1 + x) differences between the
// decoded and the source values (x < 0: -log2(1 - x), for SF16). Ours are decoded by our decoder
// (checked against the format's test vectors, equal to Mesa's); astcenc's by astcenc (-dh to a
// half-float KTX).
//
// Goals (bench/summary.py prints them): RMSLE per image at most 1.3x (fast), 1.15x (normal) and
// 1.05x (high) astcenc -medium's, at 6, 1.7 and 0.5 MPix/s.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/float_texels.h"
#include "bcn/bc6h.h"
#include "bench/common/hdr_bench_images.h"

extern char** environ;

namespace {

std::size_t Pixels(const HdrBenchImage& image) { return std::size_t(image.width) * image.height; }

// log2(1 + |x|) with x's sign; UF16 sources are never negative.
double Metric(double x) { return x < 0 ? -std::log2(1.0 - x) : std::log2(1.0 + x); }

double Rmsle(const HdrBenchImage& image, const std::vector<float>& decodedRgb) {
  double squared = 0.0;
  for (std::size_t i = 0; i < image.rgb.size(); ++i) {
    const double d = Metric(decodedRgb[i]) - Metric(image.rgb[i]);
    squared += d * d;
  }
  return std::sqrt(squared / double(image.rgb.size()));
}

void SetRate(benchmark::State& state, const HdrBenchImage& image) {
  state.counters["MPix/s"] =
      benchmark::Counter(double(Pixels(image)) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

template <bcn::Bc6hSign Sign, bcn::Quality Q>
void Ours(benchmark::State& state, const HdrBenchImage* image) {
  bcn::Options options;
  options.quality = Q;
  options.threads = 1;
  const bcn::FloatImageView view{image->rgb.data(), image->width, image->height, 3, std::size_t(image->width) * 3};
  std::vector<std::uint8_t> blocks(bcn::Bc6hEncodedBytes(image->width, image->height));
  for (auto _ : state) {
    const std::string error = bcn::EncodeBc6hImage(view, Sign, options, blocks.data(), blocks.size());
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  SetRate(state, *image);
  std::vector<std::uint16_t> halves(Pixels(*image) * 4);
  bcn::DecodeBc6hImage(blocks.data(), blocks.size(), Sign, image->width, image->height, halves.data(),
                       std::size_t(image->width) * 4);
  std::vector<float> decoded(Pixels(*image) * 3);
  for (std::size_t i = 0; i < Pixels(*image); ++i)
    for (int c = 0; c < 3; ++c) decoded[3 * i + c] = base::HalfToFloat(halves[4 * i + c]);
  state.counters["RMSLE"] = Rmsle(*image, decoded);
}

// Runs argv; the child's CPU seconds (user + system), or a negative number when it fails.
double RunForCpuSeconds(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1.0;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// astcenc's decoded KTX 1 file: RGB half floats (GL_HALF_FLOAT 0x140B, GL_RGB 0x1907), rows padded
// to 4 bytes.
bool ReadHalfRgbKtx(const std::string& path, const HdrBenchImage& image, std::vector<float>& rgb) {
  std::ifstream f(path, std::ios::binary);
  std::uint8_t identifier[12];
  std::uint32_t header[13];
  if (!f.read(reinterpret_cast<char*>(identifier), 12) || !f.read(reinterpret_cast<char*>(header), sizeof header))
    return false;
  if (header[0] != 0x04030201 || header[1] != 0x140B || header[3] != 0x1907 || header[6] != image.width ||
      header[7] != image.height)
    return false;
  f.seekg(std::streamoff(header[12]) + 4, std::ios::cur);  // key/value data, then the level's size
  const std::size_t rowBytes = (std::size_t(image.width) * 6 + 3) / 4 * 4;
  std::vector<std::uint16_t> row(rowBytes / 2);
  rgb.resize(Pixels(image) * 3);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    if (!f.read(reinterpret_cast<char*>(row.data()), std::streamsize(rowBytes))) return false;
    for (std::size_t k = 0; k < std::size_t(image.width) * 3; ++k) rgb[y * image.width * 3 + k] = base::HalfToFloat(row[k]);
  }
  return true;
}

void Astcenc(benchmark::State& state, const HdrBenchImage* image, const char* preset) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string astc = (dir / "bc6h_bench_astcenc.astc").string(), ktx = (dir / "bc6h_bench_astcenc.ktx").string();
  for (auto _ : state) {
    const double seconds = RunForCpuSeconds({"astcenc", "-ch", image->radiancePath, astc, "4x4", preset, "-j", "1"});
    if (seconds < 0) {
      state.SkipWithError("astcenc (Debian package astcenc) did not run");
      return;
    }
    state.SetIterationTime(seconds);
  }
  SetRate(state, *image);
  std::vector<float> decoded;
  if (RunForCpuSeconds({"astcenc", "-dh", astc, ktx}) < 0 || !ReadHalfRgbKtx(ktx, *image, decoded)) {
    state.SkipWithError("astcenc's decoded image could not be read");
    return;
  }
  state.counters["RMSLE"] = Rmsle(*image, decoded);
}

struct OursRow {
  const char* name;
  void (*run)(benchmark::State&, const HdrBenchImage*);
};
constexpr bcn::Bc6hSign kU = bcn::Bc6hSign::kUnsigned, kS = bcn::Bc6hSign::kSigned;
constexpr OursRow kOurs[] = {
    {"BC6H_UF16/%s/ours_fast", &Ours<kU, bcn::Quality::kFast>},
    {"BC6H_UF16/%s/ours_normal", &Ours<kU, bcn::Quality::kNormal>},
    {"BC6H_UF16/%s/ours_high", &Ours<kU, bcn::Quality::kHigh>},
    {"BC6H_SF16/%s/ours_fast", &Ours<kS, bcn::Quality::kFast>},
    {"BC6H_SF16/%s/ours_normal", &Ours<kS, bcn::Quality::kNormal>},
    {"BC6H_SF16/%s/ours_high", &Ours<kS, bcn::Quality::kHigh>},
};
constexpr const char* kAstcencPresets[] = {"-fast", "-medium", "-thorough"};

std::string Name(const char* pattern, const std::string& image) {
  char name[256];
  std::snprintf(name, sizeof name, pattern, image.c_str());
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  for (const HdrBenchImage& image : HdrBenchImages()) {
    for (const OursRow& row : kOurs)
      benchmark::RegisterBenchmark(Name(row.name, image.name).c_str(), row.run, &image)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.2);
    for (const char* preset : kAstcencPresets)
      benchmark::RegisterBenchmark(("BC6H_UF16/" + image.name + "/astcenc_" + (preset + 1)).c_str(), Astcenc, &image,
                                   preset)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
