#!/usr/bin/env bash
# What a newcomer's first commands cost on a machine of two cores: each from a fresh clone with
# an empty compiler cache of its own, on the cores in BUILD_COST_CPUS (default 0,1) with
# JOBS=2, the wall and CPU time (user and system of every process) of
#   run   `make run` until the program's sign-in window is mapped on a virtual X server
#         (then the program is closed);
#   test  `make test` from nothing (build, header check, every test);
#   warm  `make test` again in the same tree with nothing changed.
# For the cold builds it also prints where the build's time went: the CPU seconds (user and
# system) of its steps by kind, which every step records through scripts/step-cpu.sh
# (KESTROVA_STEP_CPU_LOG), the seconds of all jobs by kind (.ninja_log; a job's time includes
# its waits for a core and for locks), the slowest steps by CPU and by job time, and when the
# program, the encoder plugin and the stand-in were linked, and the disk the build tree and the
# compiler cache take. The Debian packages are taken as
# installed (scripts/install-deps.sh finds them present and returns).
# Usage: scripts/build-cost.sh [WORK_DIR] [REVISION]   (default: a new folder under /tmp, HEAD)
#   BUILD_COST_RUNS="run test warm" picks the runs (warm needs test).
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d /tmp/build-cost.XXXXXX)}
revision=${2:-HEAD}
runs=${BUILD_COST_RUNS:-run test warm}
cpus=${BUILD_COST_CPUS:-0,1}
mkdir -p "$work"
work=$(cd "$work" && pwd)
revision=$(git -C "$repo" rev-parse "$revision") || exit 2
summary="$work/summary.txt"
: > "$summary"

fresh_clone() {
  local dir=$1
  rm -rf "$dir" "$dir.ccache"
  git clone -q "$repo" "$dir" && git -C "$dir" checkout -q "$revision" && mkdir -p "$dir.ccache"
}

# cpu_of TIMES_FILE: the children's user + system seconds from bash's `times` output.
cpu_of() {
  sed -n 2p "$1" | awk '{ total = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
    printf "%.0f", total }'
}

report() {  # NAME WALL CPU RC
  printf '%-5s wall %5d s (%5.1f min)  CPU %6d s (%5.1f min)  exit %s  load now: %s\n' "$1" "$2" \
    "$(awk -v w="$2" 'BEGIN { print w / 60 }')" "$3" "$(awk -v c="$3" 'BEGIN { print c / 60 }')" "$4" \
    "$(sed 's/.*load average: //' < <(uptime))" | tee -a "$summary"
}

# CPU seconds of the steps (STEPS_FILE, scripts/step-cpu.sh) and seconds of all jobs of a
# .ninja_log by kind of step, the slowest steps and when the targets of `make run` were linked
# (seconds after the build started).
ninja_breakdown() {  # NINJA_LOG STEPS_FILE
  python3 - "$1" "$2" <<'PY'
import collections, os, sys
rows, seen = [], set()
for line in open(sys.argv[1]):
    if line.startswith('#'):
        continue
    start, end, _, out, digest = line.rstrip('\n').split('\t')
    if (start, end, digest) in seen:  # one command, several outputs
        continue
    seen.add((start, end, digest))
    rows.append((int(start) / 1000, int(end) / 1000, out))
def kind(out):
    if 'header_check' in out: return 'header check'
    if out.endswith('Info.json'): return 'moc and rcc'  # cmake_autogen, cmake_autorcc
    if out.startswith('fuzz/'): return 'fuzz targets'
    if 'autogen' in out or 'qrc_' in out: return 'moc and rcc'
    if out.endswith('.o'):
        return {'tests': 'test objects', 'bench': 'benchmark objects'}.get(out.split('/')[0], 'program and library objects')
    return 'links and the rest'
totals = collections.Counter()
for start, end, out in rows:
    totals[kind(out)] += end - start
if os.path.exists(sys.argv[2]):
    cpu, steps = collections.Counter(), []
    for line in open(sys.argv[2]):
        user, system, made = line.rstrip('\n').split(' ', 2)
        seconds = float(user) + float(system)
        cpu[kind(made)] += seconds
        steps.append((seconds, made))
    print(f"  CPU of the build's steps (user + system): {sum(cpu.values()):.0f} s:")
    for name, seconds in cpu.most_common():
        print(f"    {seconds:7.0f}  {name}")
    print("  most CPU:")
    for seconds, made in sorted(steps, reverse=True)[:10]:
        print(f"    {seconds:7.1f}  {made}")
print(f"  {len(rows)} steps, the last ended {max(r[1] for r in rows):.0f} s after the first began; "
      f"{sum(totals.values()):.0f} s of all jobs:")
for name, seconds in totals.most_common():
    print(f"    {seconds:7.0f}  {name}")
print("  longest jobs:")
for start, end, out in sorted(rows, key=lambda r: r[0] - r[1])[:10]:
    print(f"    {end - start:7.1f}  {out}")
for target in ('kestrova/kestrova', 'kestrova/libaac_encoder_plugin.so', 'tools/standin/kestrova-standin'):
    ends = [end for start, end, out in rows if out == target]
    if ends:
        print(f"  {target} linked at {ends[0]:.0f} s")
PY
}

# Disk taken by a clone's build tree and by its compiler cache (a full disk stops a CI build).
disk_use() {  # CLONE_DIR
  printf '  disk: build tree %s, compiler cache %s\n' "$(du -sh "$1/build" 2>/dev/null | cut -f1)" \
    "$(du -sh "$1.ccache" 2>/dev/null | cut -f1)"
}

# The sign-in window: a mapped top-level window named "Kestrova" on DISPLAY; prints its id.
mapped_window() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Kestrova": .*/\1/p'); do
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

run_cold_run() {
  local dir="$work/run"
  fresh_clone "$dir" || return 1
  local display_file="$work/run.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>"$work/run.xvfb.log" &
  local xvfb=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$display_file")"
  local start end
  start=$(date +%s.%N)
  (
    cd "$dir" || exit 1
    # A private home: the run reads no one's preferences, session or stand-in data.
    export CCACHE_DIR="$dir.ccache" HOME="$work/run.home" XDG_DATA_HOME="$work/run.home/.local/share" \
      XDG_CONFIG_HOME="$work/run.home/.config" XDG_CACHE_HOME="$work/run.home/.cache" QT_QPA_PLATFORM=xcb
    mkdir -p "$HOME"
    taskset -c "$cpus" make run JOBS=2 CMAKE_FLAGS="-DKESTROVA_STEP_CPU_LOG=$work/run.steps" > "$work/run.log" 2>&1
    times > "$work/run.times"
  ) &
  local make_run=$!
  local window=''
  while kill -0 "$make_run" 2>/dev/null; do
    if window=$(mapped_window); then break; fi
    sleep 0.2
  done
  end=$(date +%s.%N)
  local rc=0
  if [ -n "$window" ]; then
    # Close the program; run-local.sh then stops the stand-in and make returns.
    local pid
    pid=$(xprop -id "$window" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')
    [ -n "$pid" ] && kill "$pid"
  else
    rc=1
    echo "run: the window never showed; the end of $work/run.log:" | tee -a "$summary"
    tail -20 "$work/run.log"
  fi
  wait "$make_run"
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  report run "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }')" "$(cpu_of "$work/run.times")" "$rc"
  ninja_breakdown "$dir/build/.ninja_log" "$work/run.steps" | tee -a "$summary"
  disk_use "$dir" | tee -a "$summary"
}

# run_make NAME DIR: `make test` in DIR, timed.
run_make_test() {
  local name=$1 dir=$2
  local start end
  start=$(date +%s.%N)
  (
    cd "$dir" || exit 1
    export CCACHE_DIR="$dir.ccache"
    taskset -c "$cpus" make test JOBS=2 CMAKE_FLAGS="-DKESTROVA_STEP_CPU_LOG=$work/$name.steps" > "$work/$name.log" 2>&1
    echo $? > "$work/$name.rc"
    times > "$work/$name.times"
  )
  end=$(date +%s.%N)
  report "$name" "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }')" "$(cpu_of "$work/$name.times")" \
    "$(cat "$work/$name.rc")"
  grep -E 'tests passed|tests failed|\*\*\*(Failed|Timeout|Exception)' "$work/$name.log" | tee -a "$summary"
}

for r in $runs; do
  case $r in
    run) run_cold_run ;;
    test)
      fresh_clone "$work/test" || exit 1
      run_make_test test "$work/test"
      cp "$work/test/build/.ninja_log" "$work/test.ninja_log"
      cp "$work/test.steps" "$work/test.cold.steps" 2>/dev/null
      ninja_breakdown "$work/test.ninja_log" "$work/test.cold.steps" | tee -a "$summary"
      disk_use "$work/test" | tee -a "$summary"
      ;;
    warm) run_make_test warm "$work/test" ;;
    *) echo "unknown run $r (run, test or warm)" >&2; exit 2 ;;
  esac
done
echo "Figures and logs: $work"
