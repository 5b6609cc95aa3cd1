#!/usr/bin/env bash
# Times our storage scans against common file tools on the same seeded trees,
# with a warm page cache, after checking that every tool found the same groups
# (or the same large files) as ours.
#
#   D1 D2 D3 D4: our duplicate scan against jdupes, rdfind, rmlint and fdupes
#   L1:          our large-file scan against GNU find and fdfind
#
# usage: bench/compare.sh [--scale S] [--runs N] [--warmup N] [--cores LIST] [--ours-only]
#                         [--workloads "D1 D2 D3 L1"] [--work DIR] [--build DIR] [--keep]
#   --cores      pins every timed command to the same processors (taskset -c LIST,
#                e.g. 0,1), to see how the scans fare on a small machine
#   --ours-only  times our scans alone (still checked against the generator),
#                with their CPU time, and installs none of the other tools
# The tools are Debian packages installed here for this comparison only.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SCALE=0.1
RUNS=5
WARMUP=2
WORKLOADS="D1 D2 D3 L1"
WORK="${TMPDIR:-/tmp}/orvelo-bench"
BUILD="$ROOT/build-bench"
KEEP=0
CORES=""
OURS_ONLY=0
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) SCALE="$2"; shift 2 ;;
    --runs) RUNS="$2"; shift 2 ;;
    --warmup) WARMUP="$2"; shift 2 ;;
    --workloads) WORKLOADS="$2"; shift 2 ;;
    --work) WORK="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    --keep) KEEP=1; shift ;;
    --cores) CORES="$2"; shift 2 ;;
    --ours-only) OURS_ONLY=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

DUPLICATE_MIN=1048576
LARGE_MIN=104857600

install_tools() {
  local wanted=(hyperfine python3 cmake ninja-build)
  [ "$OURS_ONLY" -eq 1 ] || wanted+=(jdupes rdfind rmlint fdupes fd-find)
  local missing=()
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing for the benchmark: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

build_driver() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" --target orvelo_bench_tree orvelo_bench_scan >/dev/null
}

install_tools
build_driver
GEN="$BUILD/bench/orvelo-bench-tree"
SCAN="$BUILD/bench/orvelo-bench-scan"
NORMALIZE="$ROOT/bench/normalize.py"
mkdir -p "$WORK"
SUMMARY="$WORK/summary.md"
CPU_SUMMARY="$WORK/cpu.md"
: >"$SUMMARY"
: >"$CPU_SUMMARY"
STATUS=0
# Prefixed to every timed command.
PIN=""
[ -n "$CORES" ] && PIN="taskset -c $CORES "

# name|command|format of its result for normalize.py|command that writes that result to $OUT
duplicate_tools() {
  local tree="$1"
  cat <<EOF
jdupes|jdupes -r -q -X size+=:$DUPLICATE_MIN $tree|blank|jdupes -r -q -X size+=:$DUPLICATE_MIN $tree >"\$OUT"
rdfind|rdfind -minsize $DUPLICATE_MIN -makeresultsfile false $tree|rdfind|rdfind -minsize $DUPLICATE_MIN -outputname "\$OUT" $tree >/dev/null
rmlint|rmlint -T df -s $DUPLICATE_MIN -o json:$WORK/rmlint-timed.json $tree|rmlint|rmlint -T df -s $DUPLICATE_MIN -o json:"\$OUT" $tree >/dev/null
fdupes|fdupes -r -q -G $DUPLICATE_MIN $tree|blank|fdupes -r -q -G $DUPLICATE_MIN $tree >"\$OUT"
EOF
}

large_tools() {
  local tree="$1"
  local below=$((LARGE_MIN - 1))
  cat <<EOF
find|find $tree -type f -size +${below}c|lines|find $tree -type f -size +${below}c >"\$OUT"
fdfind|fdfind -t f -S +${LARGE_MIN}b --no-ignore . $tree|lines|fdfind -t f -S +${LARGE_MIN}b --no-ignore . $tree >"\$OUT"
EOF
}

run_workload() {
  local workload="$1"
  local dir="$WORK/$workload"
  local tree="$dir/tree"
  echo "== $workload: generating at scale $SCALE"
  "$GEN" "$workload" "$dir" --scale "$SCALE"
  local mode expected tools
  if [ "$workload" = L1 ]; then
    mode=large; expected="$dir/expected-large.txt"; tools="$(large_tools "$tree")"
  else
    mode=duplicates; expected="$dir/expected-groups.txt"; tools="$(duplicate_tools "$tree")"
  fi

  # Our result, checked against what the generator put there; this run also
  # warms the page cache.
  "$SCAN" "$mode" "$tree" --out "$dir/ours.txt" --expect "$expected" | tee "$dir/ours.stats"
  local commands=("$PIN$SCAN $mode $tree --quiet")
  local names=(ours)
  local agreements=""
  [ "$OURS_ONLY" -eq 1 ] && tools=""
  while IFS='|' read -r name command format producer; do
    [ -n "$name" ] || continue
    OUT="$dir/$name.raw"
    eval "$producer" || true
    "$NORMALIZE" "$format" "$OUT" >"$dir/$name.txt"
    if cmp -s "$dir/$name.txt" "$dir/ours.txt"; then
      agreements+="$name=same "
    else
      agreements+="$name=DIFFERENT "
      STATUS=1
      diff "$dir/ours.txt" "$dir/$name.txt" | head -5 || true
    fi
    commands+=("$PIN$command")
    names+=("$name")
  done <<<"$tools"
  [ "$OURS_ONLY" -eq 1 ] && agreements="ours only, checked against the generator"
  echo "results: $agreements"

  local args=()
  for i in "${!commands[@]}"; do
    args+=(--command-name "${names[$i]}" "${commands[$i]}")
  done
  hyperfine -N --warmup "$WARMUP" --runs "$RUNS" --export-json "$dir/times.json" "${args[@]}" >"$dir/hyperfine.log" 2>&1 ||
    { cat "$dir/hyperfine.log"; STATUS=1; }

  python3 - "$workload" "$dir/times.json" "$dir/ours.stats" "$agreements" "$CPU_SUMMARY" >>"$SUMMARY" <<'PY'
import json, sys
workload, times_path, stats_path, agreements, cpu_path = sys.argv[1:6]
results = {r["command"]: r for r in json.load(open(times_path))["results"]}
stats = dict(line.split(" ", 1) for line in open(stats_path).read().splitlines() if " " in line)
ours = results["ours"]["mean"]
peers = {name: r["mean"] for name, r in results.items() if name != "ours"}
with open(cpu_path, "a") as cpu_table:
    for name, r in results.items():
        cpu_table.write(f"| {workload} | {name} | {r['median'] * 1000:.1f} ms | {r['min'] * 1000:.1f} ms "
                        f"| {r['max'] * 1000:.1f} ms | {r['user']:.3f} s | {r['system']:.3f} s "
                        f"| {r['user'] + r['system']:.3f} s |\n")
if workload == "L1":
    targets = {"find": 0.5, "fdfind": 1.0}
elif workload == "D4" and "jdupes" in peers:
    targets = {"jdupes": 0.6}
elif not peers:
    targets = {}
else:
    fastest = min(peers, key=peers.get)
    targets = {fastest: 0.7}
for name, mean in peers.items():
    ratio = ours / mean
    target = targets.get(name)
    verdict = "" if target is None else ("meets ≤ %.1f" % target if ratio <= target else "MISSES ≤ %.1f" % target)
    same = "same" if f"{name}=same" in agreements else "DIFFERENT"
    print(f"| {workload} | {name} | {mean * 1000:.1f} ms | {ours * 1000:.1f} ms | {ratio:.2f} | {verdict} | {same} |")
print(f"| {workload} | (ours: peak RSS {int(stats['peak_rss_kib']) / 1024:.1f} MiB, budget "
      f"{int(stats['rss_budget_kib']) / 1024:.1f} MiB, {stats['candidates']} candidates, "
      f"{stats['results']} results) | | | | | |")
PY
  if [ "$KEEP" -eq 0 ]; then
    rm -rf "$dir"
  fi
}

for workload in $WORKLOADS; do
  run_workload "$workload"
done

echo
if [ -n "$CORES" ]; then
  echo "Scale $SCALE, $RUNS runs after $WARMUP warm-up runs, warm cache, every command on cores $CORES."
else
  echo "Scale $SCALE, $RUNS runs after $WARMUP warm-up runs, warm cache, $(nproc) cores."
fi
if [ "$OURS_ONLY" -eq 0 ]; then
  echo "| workload | tool | tool time | our time | ours ÷ tool | target | same result |"
  echo "|---|---|---|---|---|---|---|"
  cat "$SUMMARY"
  echo
else
  grep -F '(ours:' "$SUMMARY" | cut -d'|' -f1-3 | sed 's/$/|/' || true
  echo
fi
echo "| workload | tool | wall median | min | max | user (mean) | sys (mean) | CPU (mean) |"
echo "|---|---|---|---|---|---|---|---|"
cat "$CPU_SUMMARY"
exit $STATUS
