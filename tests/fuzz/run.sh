#!/usr/bin/env bash
# Builds the fuzz targets with clang++ in their own build folder and runs the
# property-list target for the given number of seconds (default 600), starting
# from the kept corpus; what it finds collects in the build folder.
#   tests/fuzz/run.sh [seconds] [extra libFuzzer options...]
# Then fold the finds into the kept corpus, minimized (the test
# property_list_corpus replays it):
#   tests/fuzz/run.sh merge
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${ORVELO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
KEPT="$ROOT/tests/fuzz/corpus/property-list"
FOUND="$BUILD_DIR/fuzz-corpus/property-list"
FUZZER="$BUILD_DIR/tests/fuzz/fuzz_property_list"

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVELO_FUZZ=ON >/dev/null
cmake --build "$BUILD_DIR" --target fuzz_property_list
mkdir -p "$KEPT" "$FOUND"

if [ "${1:-}" = merge ]; then
  MERGED="$(mktemp -d)"
  trap 'rm -rf "$MERGED"' EXIT
  # Edges alone decide what is kept, taken by a greedy set cover.
  "$FUZZER" -set_cover_merge=1 -use_counters=0 "$MERGED" "$KEPT" "$FOUND"
  find "$KEPT" -type f -delete
  cp "$MERGED"/* "$KEPT"/
  echo "kept corpus: $(find "$KEPT" -type f | wc -l) files"
  exit 0
fi

SECONDS_TO_RUN="${1:-600}"
shift || true
"$FUZZER" "$FOUND" "$KEPT" -max_total_time="$SECONDS_TO_RUN" \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$BUILD_DIR/fuzz-" "$@"
