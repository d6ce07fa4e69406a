#!/usr/bin/env bash
# Runs every benchmark executable of a build and keeps its JSON beside the console output.
set -euo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR}
out="$build/bench-results"
mkdir -p "$out"
shopt -s nullglob
for exe in "$build"/bin/bench/*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  echo "== $name"
  "$exe" --benchmark_out="$out/$name.json" --benchmark_out_format=json
done
# BC7 beside bc7enc (bc7e), with the goals table; reads bcn_bench's rows from above.
/usr/bin/python3 "$(dirname "$0")/bc7_goals.py" "$build"
# ASTC through cook beside the astcenc command (the same library), with the goals table.
/usr/bin/python3 "$(dirname "$0")/astc_goals.py" "$build"
# plenvora-tex as a whole process beside nvcompress and ImageMagick.
python3 "$(dirname "$0")/whole_process.py" "$build"
# One table of every benchmark beside its peer; also $build/bench/summary.json.
python3 "$(dirname "$0")/summary.py" "$build"
