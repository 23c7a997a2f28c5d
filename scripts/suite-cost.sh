#!/usr/bin/env bash
# What the test suite costs: wall and CPU time (user and system of every test process) of a
# whole ctest run at -j8, and at -j2 on two cores (taskset -c 0,1, as CI runs it), each with the
# load average before and after; then, for the two-core run, the ten slowest ctest entries by
# wall time and the ten slowest tests by wall and by CPU time (from the test executables' cost
# log, see tests/support/test_cost_log.h).
# Usage: scripts/suite-cost.sh [BUILD_DIR] [-- extra ctest arguments]
#   SUITE_COST_RUNS="j8 j2" picks the runs (default both); SUITE_COST_CPUS the cores of the
#   two-core run (default 0,1).
set -uo pipefail
dir=${1:-build}
shift || true
[ "${1:-}" = "--" ] && shift
extra=("$@")
runs=${SUITE_COST_RUNS:-j8 j2}
cpus=${SUITE_COST_CPUS:-0,1}
[ -f "$dir/CTestTestfile.cmake" ] || { echo "No test tree in $dir: run make build first" >&2; exit 1; }
out="$dir/suite-cost"
mkdir -p "$out"
dir=$(cd "$dir" && pwd)
out=$(cd "$out" && pwd)

load() { sed 's/.*load average: //' < <(uptime); }

# run NAME JOBS [taskset prefix...]: one whole ctest run, its figures in $out/NAME.*
run() {
  local name=$1 jobs=$2
  shift 2
  local log="$out/$name.cost.tsv"
  rm -f "$log"
  local before after start end
  before=$(load)
  start=$(date +%s.%N)
  # bash's `times` after the run gives the CPU time of every waited-for descendant.
  (
    cd "$dir" || exit 1
    export QT_QPA_PLATFORM=offscreen KESTROVA_TEST_COST_LOG="$log"
    "$@" ctest -j "$jobs" --output-on-failure "${extra[@]}" > "$out/$name.ctest.txt" 2>&1
    echo "rc $?" > "$out/$name.rc"
    times > "$out/$name.times"
  )
  end=$(date +%s.%N)
  after=$(load)
  # The second line of `times` is the children's user and system time ("0m1.5s 0m0.3s").
  local cpu
  cpu=$(sed -n 2p "$out/$name.times" | awk '{
      total = 0
      for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
      printf "%.0f", total }')
  local wall
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }')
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

slowest() {
  local name=$1
  local log="$out/$name.cost.tsv"
  echo "== $name: ten slowest ctest entries by wall time (s)"
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$out/$name.ctest.txt" |
    sort -rn | head -10 | awk '{ printf "  %8.2f  %s\n", $1, $2 }'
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
for r in $runs; do
  case $r in
    j8) run j8 8 ;;
    j2) run j2 2 taskset -c "$cpus" ;;
    *) echo "unknown run $r (j8 or j2)" >&2; exit 2 ;;
  esac
done
for r in $runs; do [ "$r" = j2 ] && slowest j2; done
for r in $runs; do [ "$r" = j8 ] && [ "$runs" = j8 ] && slowest j8; done
echo "Figures and logs: $out"
