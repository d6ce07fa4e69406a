#!/usr/bin/env bash
# A bounded fuzz run for the test suite: every target for a few seconds (a minute or so in all),
# in its own build directory. Non-zero exit on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
exec fuzz/run.sh "${PLENVORA_FUZZ_SMOKE_SECONDS:-13}" "$(pwd)/build-fuzz-smoke"
