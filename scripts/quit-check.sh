#!/usr/bin/env bash
# A stop request as a desktop session sends it: the program, signed in with the demo account on a
# virtual X server, gets SIGTERM and must be gone within a second with exit status 0. Stopped
# twice: on the first page after sign-in, and (with xdotool) in the middle of a voice recording,
# which must then still be on disk with its draft, every recorded second counted, for the next
# start to offer it.
# Usage: scripts/quit-check.sh [build dir]. Exits non-zero on a slow or unclean stop.
set -euo pipefail
# shellcheck source=scripts/standin-config.sh
. "$(dirname "${BASH_SOURCE[0]}")/standin-config.sh"
BUILD_DIR="$(cd "${1:-build}" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
PROGRAM="$BUILD_DIR/kestrova/kestrova"
STANDIN="$BUILD_DIR/tools/standin/kestrova-standin"
LIMIT_MS="${KESTROVA_QUIT_LIMIT_MS:-1000}"
EMAIL="demo@kestrova.test"
PASSWORD="${KESTROVA_DEMO_PASSWORD:-Kestrova-demo-1}"

command -v Xvfb >/dev/null || { echo "quit-check: Xvfb is missing" >&2; exit 2; }
for binary in "$PROGRAM" "$STANDIN"; do
  [ -x "$binary" ] || { echo "quit-check: $binary is not built" >&2; exit 2; }
done

RUN="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-quit.XXXXXX")"
XVFB_PID=""
STANDIN_PID=""
cleanup() {
  [ -n "$STANDIN_PID" ] && kill "$STANDIN_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$RUN"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$RUN/display" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 1 1200); do [ -s "$RUN/display" ] && break; sleep 0.1; done
[ -s "$RUN/display" ] || { echo "quit-check: Xvfb did not start" >&2; exit 2; }
DISPLAY_NAME=":$(cat "$RUN/display")"

mkdir -p "$RUN/standin"
"$STANDIN" --port 0 --data-dir "$RUN/standin" --seed-demo --port-file "$RUN/standin.port" \
  --demo-routes "$RUN/demo-routes.json" >"$RUN/standin.log" 2>&1 &
STANDIN_PID=$!
for _ in $(seq 1 1200); do [ -s "$RUN/standin.port" ] && break; kill -0 "$STANDIN_PID" 2>/dev/null || break; sleep 0.1; done
[ -s "$RUN/standin.port" ] || { echo "quit-check: the stand-in did not start" >&2; exit 2; }
BASE="http://127.0.0.1:$(cat "$RUN/standin.port")"
write_standin_config "$BASE" "$RUN/config.json"

status=0

# One run: the screen tour signs in and opens its pages; at the page named $1 the run's action
# ($2, a function) is done and SIGTERM sent.
stop_at() {
  local page="$1" action="$2" home="$RUN/home-$1"
  mkdir -p "$home/data" "$home/config" "$home/cache"
  coproc TOUR {
    exec env -u QT_QPA_PLATFORM DISPLAY="$DISPLAY_NAME" QT_QPA_PLATFORM=xcb \
      XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
      KESTROVA_TOUR_EMAIL="$EMAIL" KESTROVA_TOUR_PASSWORD="$PASSWORD" \
      KESTROVA_MICROPHONE_WAV="$HERE/../tests/support/speech/two_voices.wav" \
      "$PROGRAM" --config "$RUN/config.json" --tour "$RUN/demo-routes.json" 2>>"$RUN/program.log"
  }
  local pid=$TOUR_PID reached=""
  exec {tour_in}>&"${TOUR[1]}" {tour_out}<&"${TOUR[0]}"
  local line
  while IFS= read -r -t 120 -u "$tour_out" line; do
    case "$line" in
      TOUR$'\t'page$'\t'"$page"$'\t'*) reached=1; break ;;
      TOUR$'\t'page*) echo >&"$tour_in" ;;
      TOUR$'\t'done* | TOUR$'\t'failed*) break ;;
    esac
  done
  if [ -z "$reached" ]; then
    echo "quit-check: the tour did not reach $page" >&2
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    status=1
    return
  fi
  if ! "$action" "$home"; then
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    status=1
    return
  fi
  local start end rc=0
  start=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" || rc=$?
  end=$(date +%s%N)
  local ms=$(( (end - start) / 1000000 ))
  exec {tour_in}>&- {tour_out}<&-
  if [ "$rc" -ne 0 ] || [ "$ms" -gt "$LIMIT_MS" ]; then
    echo "quit-check: at $page the program ended $ms ms after SIGTERM with status $rc" >&2
    status=1
  else
    echo "quit-check: at $page the program ended $ms ms after SIGTERM"
  fi
}

nothing() { return 0; }

# The recording's side file, once it holds more than three seconds of audio.
recording_wav() { ls "$1"/data/kestrova/kestrova/voice_records/*.wav 2>/dev/null | head -n 1; }

start_recording() {
  local home="$1" window wav=""
  window="$(DISPLAY="$DISPLAY_NAME" xdotool search --onlyvisible --name '^Kestrova$' | head -n 1)"
  [ -n "$window" ] || { echo "quit-check: no program window" >&2; return 1; }
  eval "$(DISPLAY="$DISPLAY_NAME" xdotool getwindowgeometry --shell "$window")"
  # The record button sits in the middle of the recording page.
  DISPLAY="$DISPLAY_NAME" xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
  # Up to two minutes, as for the X server and the stand-in: a loaded machine takes longer.
  for _ in $(seq 1 1200); do
    wav="$(recording_wav "$home")"
    [ -n "$wav" ] && [ "$(stat -c %s "$wav")" -gt $((3 * 32000 + 44)) ] && return 0
    sleep 0.1
  done
  echo "quit-check: the recording did not start" >&2
  return 1
}

recording_kept() {
  local home="$1" wav draft seconds
  wav="$(recording_wav "$home")"
  draft="$(grep -o 'durationAtLastTick[^0-9]*[0-9]*' "$home/config/kestrova/kestrova/preferences.ini" 2>/dev/null || true)"
  seconds="${draft##*[^0-9]}"
  if [ -z "$wav" ] || [ -z "$seconds" ]; then
    echo "quit-check: the recording or its draft is gone after the stop" >&2
    return 1
  fi
  local recorded=$(( ($(stat -c %s "$wav") - 44) / 32000 ))
  if [ "$seconds" -lt $((recorded - 1)) ]; then
    echo "quit-check: the draft counts $seconds s of a recording of $recorded s" >&2
    return 1
  fi
  echo "quit-check: the recording of $recorded s is kept with its draft ($seconds s)"
}

stop_at root nothing
if command -v xdotool >/dev/null; then
  stop_at voice-recording start_recording
  recording_kept "$RUN/home-voice-recording" || status=1
else
  echo "quit-check: xdotool is missing, the stop during a recording is left out"
fi
exit $status
