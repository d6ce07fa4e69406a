#!/usr/bin/env bash
# The installed package as a user gets it: `cmake --install` into a temporary prefix, moved once
# installed (nothing may depend on where it was installed); then the consumer project built twice
# (find_package, pkg-config), each build run on a texture it checks texel by texel, two textures
# cooked by plenvora_add_textures() and rebuilt incrementally, the function's refusals, and the
# installed demo started from a folder without the logo.
#
# usage: run.sh BUILD_DIR     (a complete build of this source tree; exit 0 when all holds)
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
images=$source_dir/tests/data/imageio
work=$(mktemp -d "${TMPDIR:-/tmp}/plenvora-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "package test: $*" >&2
  exit 1
}
step() { echo "== $*"; }

step "install, then move the installed tree to $prefix (the package is relocatable)"
cmake --install "$build" --prefix "$work/staged" >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
mv "$work/staged" "$prefix"
for installed in bin/plenvora-tex bin/plenvora share/plenvora/logo.jpg share/man/man1/plenvora-tex.1 \
  share/bash-completion/completions/plenvora-tex lib/pkgconfig/plenvora.pc lib/cmake/Plenvora/PlenvoraConfig.cmake \
  lib/libplenvora_texload.a include/plenvora/api/d3d8.h include/plenvora/texload/texture_from_file.h; do
  [ -e "$prefix/$installed" ] || fail "the install lacks $installed"
done
tex=$prefix/bin/plenvora-tex
bash -c "source '$prefix/share/bash-completion/completions/plenvora-tex' && complete -p plenvora-tex" >/dev/null ||
  fail "the bash completion does not register for plenvora-tex"

version=$("$tex" --version | cut -d' ' -f2)
pc_version=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --modversion plenvora)
[ "$version" = "$pc_version" ] || fail "plenvora-tex says $version, plenvora.pc says $pc_version"

# The consumer checks the texture against the reference bytes of the image; it starts without SDL2,
# which the package does not link.
check_load() {
  local program=$1
  "$program" "$images/png_rgb_8bit.png" "$images/png_rgb_8bit.png.rgba" || fail "$program failed"
  "$here/dynamic_section_test.sh" "$program" >/dev/null || fail "$program depends on SDL2"
}

step "consumer through find_package(Plenvora)"
mkdir -p "$work/images"
cp "$source_dir/assets/logo.jpg" "$work/images/"
"$tex" convert "$images/png_rgb_8bit.png" -o "$work/images/tile.png" --width 64 --height 64 -q ||
  fail "plenvora-tex cannot make a PNG"
cmake -S "$here/consumer" -B "$work/cmake-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCONSUMER_IMAGES="$work/images/logo.jpg;$work/images/tile.png" \
  >"$work/configure.log" 2>&1 || fail "configuring the consumer failed: $(cat "$work/configure.log")"
cmake --build "$work/cmake-build" >"$work/build.log" 2>&1 || fail "building the consumer failed: $(cat "$work/build.log")"
check_load "$work/cmake-build/load_texture"

cooked=$work/cmake-build/cooked
for name in logo tile; do
  info=$("$tex" info "$cooked/$name.dds") || fail "plenvora-tex info cannot read $name.dds"
  case $info in
    *'"mipLevels":3,"format":"DXT1"'*) ;;
    *) fail "$name.dds is not three levels of DXT1: $info" ;;
  esac
done

for name in logo tile; do
  info=$("$tex" info "$work/cmake-build/web/$name.ktx2") || fail "plenvora-tex info cannot read $name.ktx2"
  case $info in
    *'"format":"BC7","faces":1,"vkFormat":146,"supercompression":"zstd","colorSpace":"srgb"'*) ;;
    *) fail "$name.ktx2 is not an sRGB BC7 KTX2 with Zstandard: $info" ;;
  esac
done

step "textures rebuild when their image or the tool changes, and only then"
cmake --build "$work/cmake-build" >"$work/rebuild.log" 2>&1
grep -q "no work to do" "$work/rebuild.log" || fail "a build with nothing changed did work: $(cat "$work/rebuild.log")"
touch "$work/before-touch"
sleep 1
touch "$work/images/tile.png"
cmake --build "$work/cmake-build" >"$work/rebuild.log" 2>&1
[ "$cooked/tile.dds" -nt "$work/before-touch" ] || fail "the changed image's texture was not cooked again"
[ "$cooked/logo.dds" -nt "$work/before-touch" ] && fail "the unchanged image's texture was cooked again"

touch "$work/before-touch"
sleep 1
touch "$tex"
cmake --build "$work/cmake-build" >"$work/rebuild.log" 2>&1
[ "$cooked/tile.dds" -nt "$work/before-touch" ] && [ "$cooked/logo.dds" -nt "$work/before-touch" ] ||
  fail "a changed tool did not cook every texture again"

step "plenvora_add_textures refuses calls it cannot honour"
refuse() {
  local arguments=$1 message=$2
  if cmake -S "$here/refusal" -B "$work/refusal" -DCMAKE_PREFIX_PATH="$prefix" -DTEXTURE_ARGS="$arguments" \
    >"$work/refusal.log" 2>&1; then
    fail "plenvora_add_textures($arguments) was accepted"
  fi
  grep -q "$message" "$work/refusal.log" || fail "plenvora_add_textures($arguments) said: $(cat "$work/refusal.log")"
}
mkdir -p "$work/images/other"
cp "$work/images/tile.png" "$work/images/other/logo.png"
logo=$work/images/logo.jpg
refuse "TARGET;t;SOURCES;$logo;$work/images/other/logo.png" "two images would both become"
refuse "TARGET;t;SOURCES;$logo;COMMAND;bake" "COMMAND is convert or cook, not 'bake'"
refuse "TARGET;t" "SOURCES lists no image"
refuse "SOURCES;$logo" "TARGET name is required"
refuse "TARGET;t;SOURCES;$logo;FORMATS;DXT1" "no image at"
refuse "TARGET;t;SOURCES;$logo;FORMAT" "FORMAT given without a value"
refuse "textures;SOURCES;$logo" "unknown arguments: textures"
refuse "TARGET;t;SOURCES;$logo;CONTAINER;ktx2" "CONTAINER ktx2 needs COMMAND cook"
refuse "TARGET;t;SOURCES;$logo;COMMAND;cook;CONTAINER;png" "CONTAINER is dds or ktx2, not 'png'"

step "consumer through pkg-config"
mkdir -p "$work/pc-build"
PKG_CONFIG_PATH=$prefix/lib/pkgconfig make -s -C "$work/pc-build" -f "$here/consumer/Makefile" SRC="$here/consumer" \
  >"$work/make.log" 2>&1 || fail "building the consumer with pkg-config failed: $(cat "$work/make.log")"
check_load "$work/pc-build/load_texture"

step "the installed demo finds its logo from any folder"
# The same frames as the program started in the source tree's assets folder.
run_demo() {
  local program=$1 folder=$2 shot=$3
  (cd "$folder" && PLENVORA_VIDEO=headless PLENVORA_ANSWER=no PLENVORA_FRAMES=3 PLENVORA_SCREENSHOT=$shot \
    "$program" 2>/dev/null) || fail "$program ended with status $?"
}
mkdir -p "$work/elsewhere"
run_demo "$prefix/bin/plenvora" "$work/elsewhere" "$work/installed.png"
run_demo "$build/bin/plenvora" "$source_dir/assets" "$work/reference.png"
difference=$("$tex" compare "$work/reference.png" "$work/installed.png") || fail "cannot compare the demo's frames"
case $difference in
  *'"maxDiff":{"r":0,"g":0,"b":0,"a":0}'*) ;;
  *) fail "the installed demo's frame differs from the source tree's: $difference" ;;
esac

echo "package test: passed"
