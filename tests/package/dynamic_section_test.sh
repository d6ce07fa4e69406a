#!/usr/bin/env bash
# The programs start without SDL2: it is not in their dynamic section, nor among the libraries the
# loader brings in for them. The window stand-in loads it with dlopen when a window is wanted.
#
# usage: dynamic_section_test.sh PROGRAM...     (exit 0 when no program depends on SDL2)
set -euo pipefail

fail() {
  echo "dynamic section test: $*" >&2
  exit 1
}

for program in "$@"; do
  section=$(readelf --dynamic --wide "$program") || fail "readelf cannot read $program"
  needed=$(grep '(NEEDED)' <<<"$section") || fail "$program names no library at all: $section"
  grep -qi 'libSDL2' <<<"$needed" && fail "$program needs SDL2 at start-up: $needed"
  loaded=$(ldd "$program") || fail "ldd cannot list the libraries of $program"
  grep -qi 'libSDL2' <<<"$loaded" && fail "$program loads SDL2 through another library: $loaded"
done
echo "dynamic section test: passed"
