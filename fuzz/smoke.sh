#!/usr/bin/env bash
# A bounded fuzz run for the test suite: about a minute over the reader chain and the run-length
# decoders, in its own build directory. Non-zero exit on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
exec fuzz/run.sh "${PLENVORA_FUZZ_SMOKE_SECONDS:-50}" "$(pwd)/build-fuzz-smoke"
