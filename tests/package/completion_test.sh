#!/usr/bin/env bash
# The bash completion of plenvora-tex, driven as bash-completion drives it: each case is a command
# line with the cursor at its end and the words the completion must offer (in order).
# bash-completion's helpers are replaced by minimal ones (words split on blanks, no file names),
# so the test needs only bash.
#
# usage: completion_test.sh COMPLETION_FILE PLENVORA_TEX
set -uo pipefail

completion=$1
tool=$2

_init_completion() {
  words=("${COMP_WORDS[@]}")
  cword=$COMP_CWORD
  cur=${words[cword]}
  prev=${words[cword - 1]:-}
}
_filedir() { COMPREPLY=(); }
compopt() { :; }
# shellcheck source=/dev/null
source "$completion"

failures=0
# expect "LINE" "OFFERED..."   (LINE ends at the cursor; a trailing space starts a new word)
expect() {
  local line=$1 wanted=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_WORDS[0]=$tool
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _plenvora_tex
  local offered="${COMPREPLY[*]}"
  if [ "$offered" != "$wanted" ]; then
    echo "completion of '$line': offered '$offered', expected '$wanted'" >&2
    failures=$((failures + 1))
  fi
}

expect "plenvora-tex " "info decode convert cook compare --help --version"
expect "plenvora-tex co" "convert cook compare"
expect "plenvora-tex --v" "--version"
expect "plenvora-tex decode x.dds --f" "--face"
expect "plenvora-tex convert a.png -f DXT" "DXT1 DXT2 DXT3 DXT4 DXT5"
expect "plenvora-tex convert a.png --format a8r" "A8R8G8B8 A8R3G3B2"
expect "plenvora-tex convert a.png -f bc" "BC1 BC2 BC3"
expect "plenvora-tex convert -r art -o out --to p" "png"
expect "plenvora-tex convert -r art -o out --sh" "--shard"
expect "plenvora-tex convert -r art -o out --shard " ""
expect "plenvora-tex convert a.png -o a.png --png-l" "--png-level"
expect "plenvora-tex convert a.png -o a.png --png-level " "0 1 2 3 4 5 6 7 8 9"
expect "plenvora-tex convert a.png --filter t" "tent"
expect "plenvora-tex convert a.png --mip-filter box+clamp-" "box+clamp-u box+clamp-v box+clamp-w"
expect "plenvora-tex convert a.png --filter linear+dither+c" "linear+dither+clamp-u linear+dither+clamp-v linear+dither+clamp-w"
expect "plenvora-tex convert a.png --pool m" "managed"
expect "plenvora-tex convert a.png --device dx" "dx8-default"
expect "plenvora-tex convert a.png --device l" "list"
expect "plenvora-tex convert a.png --mi" "--mip-filter"
expect "plenvora-tex convert a.png --width " ""
expect "plenvora-tex info a.png --limit-m" "--limit-memory"
expect "plenvora-tex cook a.png --limit-width " ""
expect "plenvora-tex cook a.png -f ati" "ATI1 ATI2"
expect "plenvora-tex convert a.png -f ati" ""
expect "plenvora-tex cook a.png --mip-filter " "box tent lanczos3"
expect "plenvora-tex convert a.png --mip-filter " "default none point linear tent box"
expect "plenvora-tex cook a.png -f p" ""
expect "plenvora-tex convert a.png -f p" "P8"
expect "plenvora-tex cook a.png -f bc" "BC1 BC2 BC3 BC4 BC5 BC7"
expect "plenvora-tex cook a.png --weights " "uniform perceptual"
expect "plenvora-tex cook a.png -o out --to " "dds png ktx2"
expect "plenvora-tex decode a.dds - --to " "png dds"
expect "plenvora-tex info a.dds --format " "json text"
expect "plenvora-tex compare a.png b.png --a" "--all-levels"
expect "plenvora-tex unknown --" ""

((failures == 0)) || exit 1
echo "completion test: passed"
