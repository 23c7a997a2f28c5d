#!/usr/bin/env bash
# Times the program from process start to its first window painted (the sign-in page when
# nobody is signed in) and its resident memory then, beside a bare Qt Widgets window built the
# same way (same executable and application object). Usage: measure-startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
BUILD_DIR="${1:-build}"
RUNS="${2:-5}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# A private home so the run reads no one's preferences or credentials.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
  XDG_CACHE_HOME="$WORK/home/.cache"
mkdir -p "$HOME"
for mode in bare exit; do
  for _ in $(seq 1 "$RUNS"); do
    KESTROVA_STARTUP_PROBE="$mode" "$BUILD_DIR/kestrova/kestrova" 2>/dev/null | grep '^startup-probe' || true
  done
done | sort | awk '
  { split($3, a, "="); split($4, b, "="); n[$2]++; ms[$2, n[$2]] = a[2]; kb[$2, n[$2]] = b[2] }
  END {
    for (k in n) {
      # runs in launch order; report the middle run and the first (cold) one
      m = int((n[k] + 1) / 2)
      printf "%-9s shown %s ms, rss %s kB (run %d of %d; first run %s ms)\n", k, ms[k, m], kb[k, m], m, n[k], ms[k, 1]
    }
  }'
