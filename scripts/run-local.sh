#!/usr/bin/env bash
# Starts the stand-in service with a demo account, points the program at it and runs the
# program; the stand-in stops when the program exits. Arguments after the build folder go to
# the program (e.g. --open /settings).
set -euo pipefail
# shellcheck source=scripts/standin-config.sh
. "$(dirname "${BASH_SOURCE[0]}")/standin-config.sh"
BUILD_DIR="${1:-build}"
shift || true
DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}"
DATA_DIR="$DATA_HOME/kestrova/standin"
RUN_DIR="$DATA_HOME/kestrova/run"
mkdir -p "$DATA_DIR" "$RUN_DIR"
chmod 700 "$DATA_HOME/kestrova" "$DATA_DIR" "$RUN_DIR"

PORT_FILE="$RUN_DIR/standin.port"
CONFIG_FILE="$RUN_DIR/standin-config.json"
rm -f "$PORT_FILE"

"$BUILD_DIR/tools/standin/kestrova-standin" --port "${KESTROVA_STANDIN_PORT:-0}" --data-dir "$DATA_DIR" \
  --seed-demo --web-base self --port-file "$PORT_FILE" &
STANDIN_PID=$!
cleanup() {
  kill "$STANDIN_PID" 2>/dev/null || true
  wait "$STANDIN_PID" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

for _ in $(seq 1 1200); do
  [ -s "$PORT_FILE" ] && break
  if ! kill -0 "$STANDIN_PID" 2>/dev/null; then
    echo "kestrova-standin did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$PORT_FILE" ]; then
  echo "kestrova-standin did not report its port" >&2
  exit 1
fi
PORT="$(cat "$PORT_FILE")"
BASE="http://127.0.0.1:$PORT"

write_standin_config "$BASE" "$CONFIG_FILE"
chmod 600 "$CONFIG_FILE"

# Without a capture device the voice recorder plays a spoken clip as its microphone.
if [ -z "${KESTROVA_MICROPHONE_WAV:-}" ] && ! ls /dev/snd/pcmC*c >/dev/null 2>&1; then
  export KESTROVA_MICROPHONE_WAV="$(cd "$(dirname "$0")/.." && pwd)/tests/support/speech/two_voices.wav"
  echo "No microphone: the voice recorder plays $KESTROVA_MICROPHONE_WAV"
fi

echo "Stand-in service: $BASE (data in $DATA_DIR)"
echo "Demo sign-in:     e-mail demo@kestrova.test"
echo "                  password ${KESTROVA_DEMO_PASSWORD:-Kestrova-demo-1}"
echo "Demo assessments: /assessments/demo-photos (photos, one still processing)"
echo "                  /assessments/demo-basic (a basic assessment)"
echo "                  open one after sign-in with KESTROVA_OPEN=/assessments/demo-photos or OPEN=..."
"$BUILD_DIR/kestrova/kestrova" --config "$CONFIG_FILE" "$@"
