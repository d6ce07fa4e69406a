#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# reader-chain target for the given seconds (default 300), then the run-length target for a tenth
# of that. Findings land in build-fuzz/findings/; exit status non-zero when one was found.
# Usage: fuzz/run.sh [seconds] [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
seconds=${1:-300}
build=${2:-$ROOT/build-fuzz}

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$build" -G Ninja -DPLENVORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target fuzz_read_image fuzz_dib_tga_rle -j"${PLENVORA_FUZZ_JOBS:-2}"

run_target() {  # run_target NAME SECONDS SEED_DIR
  local name=$1 time=$2 seeds=$3
  local work="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$work" "$findings"
  echo "== fuzz_$name for ${time}s" >&2
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$name" -max_total_time="$time" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$work" $seeds
}

status=0
run_target read_image "$seconds" "$ROOT/fuzz/corpus/read_image" || status=1
rle_time=$((seconds / 10 > 5 ? seconds / 10 : 5))
run_target dib_tga_rle "$rle_time" "" || status=1
exit $status
