#!/usr/bin/env bash
# Builds the fuzz targets with clang++ in their own build folder and runs the
# property-list target for the given number of seconds (default 600).
#   tests/fuzz/run.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${ORVELO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_TO_RUN="${1:-600}"
shift || true

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVELO_FUZZ=ON >/dev/null
cmake --build "$BUILD_DIR" --target fuzz_property_list
CORPUS="$BUILD_DIR/fuzz-corpus/property-list"
mkdir -p "$CORPUS"
"$BUILD_DIR/tests/fuzz/fuzz_property_list" "$CORPUS" -max_total_time="$SECONDS_TO_RUN" \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$BUILD_DIR/fuzz-" "$@"
