#!/usr/bin/env bash
# What the test suite costs: wall and CPU time (user and system of every test process) of a
# whole ctest run at -j8, at -j2 on two cores (taskset -c 0,1, as CI runs it), and of a warm
# `make test` on those cores (JOBS=2: the build finds nothing to do, the header check its
# stamps), each with the load average before and after; then, for each run on two cores, its
# timeline (how long one, two or more entries ran at once, which entries ran alone at the end,
# how busy the cores were: CPU time against cores × wall), the ten costliest ctest entries by
# wall time with their CPU time, when they started and ended, and the ten slowest tests by wall
# and by CPU time (from the test executables' cost log, see tests/support/test_cost_log.h).
# Usage: scripts/suite-cost.sh [BUILD_DIR] [-- extra ctest arguments]
#   SUITE_COST_RUNS="j8 j2 make" picks the runs (default "j8 j2"); SUITE_COST_CPUS the cores of
#   the two-core runs (default 0,1).
set -uo pipefail
dir=${1:-build}
shift || true
[ "${1:-}" = "--" ] && shift
extra=("$@")
runs=${SUITE_COST_RUNS:-j8 j2}
cpus=${SUITE_COST_CPUS:-0,1}
src=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$dir/CTestTestfile.cmake" ] || { echo "No test tree in $dir: run make build first" >&2; exit 1; }
out="$dir/suite-cost"
mkdir -p "$out"
dir=$(cd "$dir" && pwd)
out=$(cd "$out" && pwd)

load() { sed 's/.*load average: //' < <(uptime); }

# stamp: each line of the input with the time it was read ("SECONDS.MICROS LINE").
stamp() { while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done; }

# run NAME CORES COMMAND...: one whole run, its figures in $out/NAME.* (CORES: how many cores the
# run has, for the busy fraction).
run() {
  local name=$1 cores=$2
  shift 2
  local log="$out/$name.cost.tsv"
  rm -f "$log"
  echo "$cores" > "$out/$name.cores"
  local before after start end
  before=$(load)
  start=$(date +%s.%N)
  # bash's `times` after the run gives the CPU time of every waited-for descendant.
  (
    cd "$dir" || exit 1
    export QT_QPA_PLATFORM=offscreen KESTROVA_TEST_COST_LOG="$log"
    "$@" 2>&1 | stamp > "$out/$name.stamped.txt"
    echo "rc ${PIPESTATUS[0]}" > "$out/$name.rc"
    times > "$out/$name.times"
  )
  end=$(date +%s.%N)
  after=$(load)
  cut -d' ' -f2- "$out/$name.stamped.txt" > "$out/$name.ctest.txt"
  # The second line of `times` is the children's user and system time ("0m1.5s 0m0.3s").
  local cpu
  cpu=$(sed -n 2p "$out/$name.times" | awk '{
      total = 0
      for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
      printf "%.0f", total }')
  local wall
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }')
  echo "$wall $cpu" > "$out/$name.wallcpu"
  local failed
  failed=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(\*\*\*(Failed|Timeout|Exception)|Not Run)' "$out/$name.ctest.txt")
  local entries
  entries=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#' "$out/$name.ctest.txt")
  local tests
  tests=$(grep -c '^test' "$log" 2>/dev/null || echo 0)
  printf '%-4s wall %4d s (%.1f min)  CPU %5d s (%.1f min)  ctest entries %d, tests %d, failed entries %d  load before: %s  after: %s\n' \
    "$name" "$wall" "$(awk -v w="$wall" 'BEGIN{print w/60}')" "$cpu" "$(awk -v c="$cpu" 'BEGIN{print c/60}')" \
    "$entries" "$tests" "$failed" "$before" "$after" | tee -a "$out/summary.txt"
  if [ "$failed" -gt 0 ]; then
    grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(\*\*\*(Failed|Timeout|Exception)|Not Run)' "$out/$name.ctest.txt" | sed 's/^/     /'
  fi
}

# timeline NAME: from the stamped output, how many entries ran at once and for how long, the
# entries that ran alone at the end, the busy fraction of the run's cores, and the ten costliest
# entries by wall time with their CPU time (a test executable's entry: its process in the cost
# log, found by the executable and filter that ctest runs; scripts and fuzz drivers have none).
timeline() {
  local name=$1
  ctest --test-dir "$dir" --show-only=json-v1 > "$out/$name.entries.json" 2>/dev/null
  python3 - "$out/$name.stamped.txt" "$out/$name.cost.tsv" "$out/$name.entries.json" \
      "$(cat "$out/$name.cores")" $(cat "$out/$name.wallcpu") <<'EOF'
import json, os, re, sys
stamped, cost_log, entries_json, cores, wall, cpu = sys.argv[1:7]
cores, wall, cpu = int(cores), float(wall), float(cpu)
start, end, seconds = {}, {}, {}
for line in open(stamped, errors="replace"):
    at, _, text = line.rstrip("\n").partition(" ")
    began = re.search(r"Start +\d+: (\S+)", text)
    if began:
        start[began.group(1)] = float(at)
        continue
    ended = re.search(r"^ *\d+/\d+ Test +#\d+: (\S+) .*?([\d.]+) sec", text)
    if ended:
        end[ended.group(1)] = float(at)
        seconds[ended.group(1)] = float(ended.group(2))
ran = [n for n in start if n in end]
if not ran:
    sys.exit(0)
origin = min(start[n] for n in ran)
finish = max(end[n] for n in ran)
events = sorted([(start[n], 1) for n in ran] + [(end[n], -1) for n in ran])
spans, running, last = {}, 0, origin
for at, step in events:
    spans[running] = spans.get(running, 0) + at - last
    last, running = at, running + step
print("  ctest ran %.0f s; seconds with N entries running: %s" % (
    finish - origin, ", ".join("%d: %.0f" % (k, v) for k, v in sorted(spans.items()) if v >= 0.5)))
# Alone at the end: the entries still running after the last moment two or more ran at once.
running, last_shared = 0, origin
for at, step in events:
    if running >= 2:
        last_shared = at
    running += step
alone = sorted((n for n in ran if end[n] > last_shared), key=lambda n: end[n])
print("  alone at the end (%.0f s): %s" % (finish - last_shared, ", ".join(
    "%s (%.0f s, started at %.0f)" % (n, seconds[n], start[n] - origin) for n in alone) or "none"))
print("  cores busy: %.0f CPU-s of %d x %.0f s = %.0f %%" % (cpu, cores, wall, 100 * cpu / (cores * wall)))
process_cpu = {}
if os.path.exists(cost_log):
    for line in open(cost_log, errors="replace"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) == 4 and parts[0] == "process":
            process_cpu[parts[1]] = float(parts[3]) / 1000
entry_cpu = {}
try:
    listed = json.load(open(entries_json)).get("tests", [])
except (OSError, ValueError):
    listed = []
for entry in listed:
    command = entry.get("command") or []
    filters = [a[len("--gtest_filter="):] for a in command[1:] if a.startswith("--gtest_filter=")]
    if command and filters:
        key = os.path.basename(command[0]) + " " + filters[0]
        if key in process_cpu:
            entry_cpu[entry["name"]] = process_cpu[key]
print("  ten costliest entries by wall time: wall s, CPU s, started and ended (s from the first start)")
for n in sorted(ran, key=lambda n: -seconds[n])[:10]:
    used = "%7.1f" % entry_cpu[n] if n in entry_cpu else "      -"
    print("  %7.1f %s  %5.0f - %5.0f  %s" % (seconds[n], used, start[n] - origin, end[n] - origin, n))
EOF
}

slowest() {
  local name=$1
  local log="$out/$name.cost.tsv"
  echo "== $name: timeline"
  timeline "$name"
  [ -s "$log" ] || return 0
  echo "== $name: ten slowest tests by wall time (ms)"
  awk -F'\t' '$1 == "test" { print $3 "\t" $4 "\t" $2 }' "$log" | sort -rn | head -10 |
    awk -F'\t' '{ printf "  %8d  (CPU %6d)  %s\n", $1, $2, $3 }'
  echo "== $name: ten slowest tests by CPU time (ms)"
  awk -F'\t' '$1 == "test" { print $4 "\t" $3 "\t" $2 }' "$log" | sort -rn | head -10 |
    awk -F'\t' '{ printf "  %8d  (wall %6d)  %s\n", $1, $2, $3 }'
  echo "== $name: CPU time per test executable (s) and its processes"
  awk -F'\t' '$1 == "process" { n[$2]++; cpu[$2] += $4 }
    END { for (e in cpu) printf "  %8.1f  %5d processes  %s\n", cpu[e] / 1000, n[e], e }' "$log" | sort -rn
}

: > "$out/summary.txt"
cores=$(awk -F, '{ n = 0; for (i = 1; i <= NF; i++) { split($i, r, "-"); n += (r[2] == "" ? 1 : r[2] - r[1] + 1) } print n }' <<<"$cpus")
for r in $runs; do
  case $r in
    j8) run j8 "$(nproc)" ctest -j 8 --output-on-failure "${extra[@]}" ;;
    j2) run j2 "$cores" taskset -c "$cpus" ctest -j 2 --output-on-failure "${extra[@]}" ;;
    # What a developer types: the build (nothing to do in a built tree) and the recipe's ctest.
    make) run make "$cores" taskset -c "$cpus" make -C "$src" test BUILD_DIR="$dir" JOBS="$cores" ;;
    *) echo "unknown run $r (j8, j2 or make)" >&2; exit 2 ;;
  esac
done
for r in $runs; do [ "$r" = j2 ] && slowest j2; done
for r in $runs; do [ "$r" = make ] && slowest make; done
for r in $runs; do [ "$r" = j8 ] && [ "$runs" = j8 ] && slowest j8; done
echo "Figures and logs: $out"
