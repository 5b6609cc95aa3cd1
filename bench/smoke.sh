#!/usr/bin/env bash
# Generates each workload at a tiny scale and checks that our scans find
# exactly what the generator put there. usage: smoke.sh GENERATOR DRIVER
set -euo pipefail
generator="$1"
driver="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/orvelo-bench-smoke-XXXXXX")"
trap 'rm -rf "$work"' EXIT

for workload in D1 D2 D3 L1; do
  "$generator" "$workload" "$work/$workload" --scale 0.001 >/dev/null
  if [ "$workload" = L1 ]; then
    "$driver" large "$work/$workload/tree" --expect "$work/$workload/expected-large.txt"
  else
    "$driver" duplicates "$work/$workload/tree" --expect "$work/$workload/expected-groups.txt"
  fi
  rm -rf "$work/$workload"
done
echo "bench smoke: 4 passed, 0 failed"
