#!/usr/bin/env bash
# Times the program from process start to its first window painted (the sign-in page when
# nobody is signed in) and its resident memory then, beside a bare Qt Widgets window built the
# same way (same executable and application object): the median, fastest and slowest of RUNS runs
# of each, and the program's medians as ratios to the bare window's. With more build folders, each
# is measured the same way and every run of every build takes its turn in one round, so that a
# change in the machine's load falls on all of them alike (a build before and after a change).
# Usage: measure-startup.sh [BUILD_DIR] [RUNS] [OTHER_BUILD_DIR...]
set -euo pipefail
BUILD_DIR="${1:-build}"
RUNS="${2:-5}"
BUILDS=("$BUILD_DIR" "${@:3}")
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# $EPOCHREALTIME below writes its fraction with the locale's decimal point; the probe reads a dot.
export LC_NUMERIC=C
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# A private home so the run reads no one's preferences or credentials.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
  XDG_CACHE_HOME="$WORK/home/.cache"
mkdir -p "$HOME"
# The modes and the builds take turns.
for _ in $(seq 1 "$RUNS"); do
  for build in "${BUILDS[@]}"; do
    for mode in bare exit; do
      # The launch time, read by the shell itself just before the program replaces it.
      (export KESTROVA_STARTUP_PROBE="$mode" KESTROVA_STARTUP_PROBE_SINCE="$EPOCHREALTIME"
       exec "$build/kestrova/kestrova") 2>/dev/null | grep '^startup-probe' | sed "s|^|$build |" || true
    done
  done
done | awk -v builds="${BUILDS[*]}" '
  { split($4, a, "="); split($5, b, "="); k = $1 SUBSEP $3; n[k]++; ms[k, n[k]] = a[2] + 0; kb[k, n[k]] = b[2] + 0 }
  # Sorts v[1..count] as numbers.
  function sortNumbers(v, count,    i, j, x) {
    for (i = 2; i <= count; i++) {
      x = v[i]
      for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]
      v[j + 1] = x
    }
  }
  function median(v, count) {
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
  }
  # Sets med, lo and hi of field f ("ms" or "kb") of the runs k.
  function summary(k, f,    i, v) {
    for (i = 1; i <= n[k]; i++) v[i] = (f == "ms") ? ms[k, i] : kb[k, i]
    sortNumbers(v, n[k])
    med = median(v, n[k]); lo = v[1]; hi = v[n[k]]
  }
  END {
    count = split(builds, list, " ")
    split("bare kestrova", modes, " ")
    for (d = 1; d <= count; d++) {
      if (count > 1) printf "%s:\n", list[d]
      for (m = 1; m <= 2; m++) {
        k = list[d] SUBSEP modes[m]
        if (!(k in n)) continue
        summary(k, "ms"); shown[k] = med; shownLo = lo; shownHi = hi
        summary(k, "kb"); rss[k] = med
        printf "%-9s shown median %.1f ms (min %.1f, max %.1f), rss median %.0f kB (min %.0f, max %.0f), %d runs\n",
               modes[m], shown[k], shownLo, shownHi, rss[k], lo, hi, n[k]
      }
      bk = list[d] SUBSEP "bare"; pk = list[d] SUBSEP "kestrova"
      if ((bk in n) && (pk in n) && shown[bk] > 0 && rss[bk] > 0) {
        printf "ratio to the bare window: shown %.2f, rss %.2f\n", shown[pk] / shown[bk], rss[pk] / rss[bk]
      }
    }
  }'
