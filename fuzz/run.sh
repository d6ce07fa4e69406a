#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs
# each of them for the given seconds (default 300), one after the other, seeded with its corpus
# (fuzz/corpus/TARGET, the reader fixtures for the targets that read images) and, for the targets
# that read image files, the dictionary of their magic numbers. Findings land in
# BUILD/findings/TARGET/; exit status non-zero when one was found.
# Usage: fuzz/run.sh [seconds per target] [build dir] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
seconds=${1:-300}
build=${2:-$ROOT/build-fuzz}
shift $(($# > 2 ? 2 : $#))
targets=("$@")
((${#targets[@]})) || targets=(read_image load_texture dds_round_trip dib_tga_rle dds_file ktx2_file astc_file cook hdr_file)

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$build" -G Ninja -DPLENVORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize-recover=all" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize-recover=all" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j"${PLENVORA_FUZZ_JOBS:-2}"

# Target: seed folders and libFuzzer options beyond the common ones.
declare -A SEEDS=(
  [read_image]="$ROOT/fuzz/corpus/read_image"
  [load_texture]="$ROOT/fuzz/corpus/load_texture"
  [dds_round_trip]="$ROOT/fuzz/corpus/dds_round_trip"
  [dib_tga_rle]=""
  [dds_file]="$ROOT/fuzz/corpus/dds_file"
  [ktx2_file]="$ROOT/fuzz/corpus/ktx2_file"
  [astc_file]="$ROOT/fuzz/corpus/astc_file"
  [cook]="$ROOT/fuzz/corpus/cook"
  [hdr_file]="$ROOT/fuzz/corpus/hdr_file"
)
declare -A OPTIONS=(
  [read_image]="-dict=$ROOT/fuzz/dictionaries/images.dict"
  [load_texture]="-dict=$ROOT/fuzz/dictionaries/images.dict"
  [dds_round_trip]=""
  [dib_tga_rle]=""
  [dds_file]="-dict=$ROOT/fuzz/dictionaries/images.dict"
  [ktx2_file]="-dict=$ROOT/fuzz/dictionaries/images.dict"
  [astc_file]=""
  [cook]="-dict=$ROOT/fuzz/dictionaries/images.dict"
  [hdr_file]="-dict=$ROOT/fuzz/dictionaries/images.dict"
)

status=0
for name in "${targets[@]}"; do
  work="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$work" "$findings"
  echo "== fuzz_$name for ${seconds}s" >&2
  # shellcheck disable=SC2086  # the option and seed lists split on purpose
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
    -artifact_prefix="$findings/" -print_final_stats=1 ${OPTIONS[$name]} "$work" ${SEEDS[$name]} || status=1
done
exit $status
