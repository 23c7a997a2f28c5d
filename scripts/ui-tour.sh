#!/usr/bin/env bash
# The screen tour: starts a virtual X server (Xvfb), the stand-in service with the demo data and
# the program with --tour; the program signs in with the demo account and opens every route of
# its route table with the demo data's ids (and the not-found page). After each page has
# settled this script grabs the X server's picture of the whole screen (so whatever a window
# manager or compositor would change shows) into <build>/tour/<route>.png and writes
# <build>/tour/report.txt: one line per route, "ok", "placeholder", "not found", "not available",
# "other page", "empty", "error view" or "crashed" (told by the page's views, not by its route;
# kestrova/core/tour/screen_tour.h), each followed by the warnings and errors
# the program logged on that page, then the placeholder pages by the names of README.md's list.
# The program visits every page once per window size (KESTROVA_TOUR_SIZES, "1280x800,900x800" by
# default): the first round's pictures go to <build>/tour/, each later one's to
# <build>/tour/<width>/ with its report lines named "<width>/<route>".
# Exits non-zero when the program crashed, hung or could not sign in, or when a page said "not
# found" for a demo record's id, said something is "not available", showed another route's page
# ("other page") or an empty state for a demo record ("empty").
#
# KESTROVA_TOUR_WINDOWS=first|only adds (or keeps only) the window round: the program opens the
# menus, popovers and dialogs a user meets first, each for the first time; the script grabs the
# screen into <out>/window-<name>.png and counts the black pixels inside the window's rectangle
# (report lines "window <name>: <black> black (<outside card> outside the card)"); a black pixel
# outside the card, or black over a hundredth of the card, fails the run. KESTROVA_TOUR_DISPLAY
# names the X display to start (default: the first free one). KESTROVA_TOUR_COMPOSITOR=xcompmgr runs that compositing manager from the start;
# KESTROVA_TOUR_OUT names the output folder (default <build>/tour).
set -euo pipefail
# shellcheck source=scripts/standin-config.sh
. "$(dirname "${BASH_SOURCE[0]}")/standin-config.sh"
trap '' PIPE

BUILD_DIR="$(cd "${1:-build}" && pwd)"
OUT="${KESTROVA_TOUR_OUT:-$BUILD_DIR/tour}"
WINDOWS_MODE="${KESTROVA_TOUR_WINDOWS:-}"
COMPOSITOR="${KESTROVA_TOUR_COMPOSITOR:-}"
RUN="$OUT/run"
PROGRAM="$BUILD_DIR/kestrova/kestrova"
STANDIN="$BUILD_DIR/tools/standin/kestrova-standin"
SCREEN_SIZE="${KESTROVA_TOUR_SCREEN:-1280x800x24}"
TOUR_SIZES="${KESTROVA_TOUR_SIZES:-1280x800,900x800}"
ANSWER_SECONDS="${KESTROVA_TOUR_PAGE_TIMEOUT:-90}"
EMAIL="demo@kestrova.test"
PASSWORD="${KESTROVA_DEMO_PASSWORD:-Kestrova-demo-1}"

tools=(Xvfb import)
[ -n "$WINDOWS_MODE" ] && tools+=(convert)
[ -n "$COMPOSITOR" ] && tools+=("$COMPOSITOR")
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "ui-tour: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 2
  fi
done
for binary in "$PROGRAM" "$STANDIN"; do
  [ -x "$binary" ] || { echo "ui-tour: $binary is not built" >&2; exit 2; }
done

# This run's own files only: the window rounds keep their folders beside them.
mkdir -p "$OUT"
find "$OUT" -maxdepth 1 -type f -delete
# The later rounds' folders are this run's too.
IFS=',' read -r -a SIZE_LIST <<< "$TOUR_SIZES"
for size in "${SIZE_LIST[@]:1}"; do rm -rf "${OUT:?}/${size%%x*}"; done
rm -rf "$RUN"
mkdir -p "$RUN/data" "$RUN/config" "$RUN/cache" "$RUN/standin"
chmod 700 "$RUN" "$RUN/data" "$RUN/config" "$RUN/cache" "$RUN/standin"
REPORT="$OUT/report.txt"
PROGRAM_LOG="$OUT/program.log"
: > "$PROGRAM_LOG"

XVFB_PID=""
STANDIN_PID=""
PROGRAM_PID=""
COMPOSITOR_PID=""
cleanup() {
  for pid in "$PROGRAM_PID" "$STANDIN_PID" "$COMPOSITOR_PID" "$XVFB_PID"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
trap cleanup EXIT INT TERM

# The X server picks a free display number and writes it to the file.
if [ -n "${KESTROVA_TOUR_DISPLAY:-}" ]; then
  Xvfb "$KESTROVA_TOUR_DISPLAY" -screen 0 "$SCREEN_SIZE" -nolisten tcp 2>"$RUN/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${KESTROVA_TOUR_DISPLAY#:}" ] && break
    sleep 0.1
  done
  echo "${KESTROVA_TOUR_DISPLAY#:}" > "$RUN/display"
else
  Xvfb -displayfd 3 -screen 0 "$SCREEN_SIZE" -nolisten tcp 3>"$RUN/display" 2>"$RUN/xvfb.log" &
  XVFB_PID=$!
fi
for _ in $(seq 1 1200); do
  [ -s "$RUN/display" ] && break
  sleep 0.1
done
[ -s "$RUN/display" ] || { echo "ui-tour: Xvfb did not start" >&2; cat "$RUN/xvfb.log" >&2; exit 2; }
DISPLAY_NAME=":$(tr -dc '0-9' < "$RUN/display")"
if [ -n "$COMPOSITOR" ]; then
  DISPLAY="$DISPLAY_NAME" "$COMPOSITOR" >"$RUN/compositor.log" 2>&1 &
  COMPOSITOR_PID=$!
  sleep 1
fi

# The placeholder pages by the names README.md's list gives them, in its order.
PLACEHOLDER_LABELS=("voice recording" "the project-management pages" "records")
placeholder_label() {
  case "$1" in
    /voice-recording*) echo "voice recording" ;;
    /vorta/*) echo "the project-management pages" ;;
    /records*) echo "records" ;;
    *) echo "" ;;
  esac
}

# The black pixels of the picture inside a rectangle "x y w h".
black_pixels() {
  local file="$1" x="$2" y="$3" w="$4" h="$5"
  if [ "$w" -le 0 ] || [ "$h" -le 0 ]; then echo 0; return; fi
  convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -alpha off -fill white +opaque "#000000" \
    -format "%[fx:round(w*h*(1-mean))]" info:
}

"$STANDIN" --port 0 --data-dir "$RUN/standin" --seed-demo --port-file "$RUN/standin.port" \
  --demo-routes "$RUN/demo-routes.json" >"$RUN/standin.log" 2>&1 &
STANDIN_PID=$!
for _ in $(seq 1 1200); do
  [ -s "$RUN/standin.port" ] && break
  kill -0 "$STANDIN_PID" 2>/dev/null || break
  sleep 0.1
done
[ -s "$RUN/standin.port" ] || { echo "ui-tour: the stand-in did not start" >&2; cat "$RUN/standin.log" >&2; exit 2; }
BASE="http://127.0.0.1:$(cat "$RUN/standin.port")"
write_standin_config "$BASE" "$RUN/config.json"

declare -A LOGS=()
declare -a ROUTES=()
declare -A STATUS=()
declare -A DETAIL=()
declare -a WINDOW_LINES=()
black_windows=0
failure=""
finished=0
opening="sign-in"
opening_location=""
round=0
round_prefix=""
round_dir="$OUT"

coproc TOUR {
  exec env -u QT_QPA_PLATFORM DISPLAY="$DISPLAY_NAME" QT_QPA_PLATFORM=xcb \
    XDG_DATA_HOME="$RUN/data" XDG_CONFIG_HOME="$RUN/config" XDG_CACHE_HOME="$RUN/cache" \
    KESTROVA_TOUR_EMAIL="$EMAIL" KESTROVA_TOUR_PASSWORD="$PASSWORD" KESTROVA_TOUR_WINDOWS="$WINDOWS_MODE" \
    KESTROVA_TOUR_SIZES="$TOUR_SIZES" \
    "$PROGRAM" --config "$RUN/config.json" --tour "$RUN/demo-routes.json" 2>>"$PROGRAM_LOG"
}
# bash forgets the coprocess's id and closes its pipes when it ends: keep the id and copies.
PROGRAM_PID=$TOUR_PID
exec {TOUR_IN}>&"${TOUR[1]}" {TOUR_OUT}<&"${TOUR[0]}"

while true; do
  line=""
  if ! IFS= read -r -t "$ANSWER_SECONDS" -u "$TOUR_OUT" line; then
    status=$?
    if [ "$status" -gt 128 ]; then failure="hung: nothing from the program for ${ANSWER_SECONDS} s"; fi
    break
  fi
  case "$line" in
    TOUR$'\t'*) ;;
    *) printf '%s\n' "$line" >> "$PROGRAM_LOG"; continue ;;
  esac
  IFS=$'\t' read -r -a field <<< "$line"
  case "${field[1]}" in
    start) echo "ui-tour: ${field[2]} pages on $DISPLAY_NAME" ;;
    signed-in) echo "ui-tour: signed in as ${field[2]}" ;;
    size)
      # Each round after the first keeps its pictures in a folder named by the window's width.
      round=$((round + 1))
      if [ "$round" -gt 1 ]; then
        round_prefix="${field[2]%%x*}/"
        round_dir="$OUT/${field[2]%%x*}"
        mkdir -p "$round_dir"
      fi
      echo "ui-tour: the window at ${field[2]}"
      ;;
    open) opening="$round_prefix${field[2]}"; opening_location="${field[3]}" ;;
    log)
      LOGS[$round_prefix${field[2]}]+="    ${field[3]}: ${field[*]:4}"$'\n'
      ;;
    page)
      name="$round_prefix${field[2]}"
      ROUTES+=("$name")
      STATUS[$name]="${field[3]}"
      DETAIL[$name]="${field[4]}"
      [ "${field[5]:-}" != "${field[4]}" ] && DETAIL[$name]+=" (shows ${field[5]:-nothing})"
      if ! DISPLAY="$DISPLAY_NAME" import -window root "$round_dir/${field[2]}.png" 2>>"$RUN/grab.log"; then
        LOGS[$name]+="    tour: the screen grab failed (see run/grab.log)"$'\n'
      fi
      echo "ui-tour: $name: ${STATUS[$name]}"
      opening=""
      { echo next >&"$TOUR_IN"; } 2>/dev/null || true
      ;;
    window)
      name="${field[2]}"
      shot="$OUT/window-$name.png"
      read -r wx wy ww wh <<< "${field[4]}"
      read -r cx cy cw ch <<< "${field[5]}"
      if [ "${field[3]}" != "shown" ]; then
        WINDOW_LINES+=("window $name: ${field[3]}")
        black_windows=$((black_windows + 1))
      elif DISPLAY="$DISPLAY_NAME" import -window root "$shot" 2>>"$RUN/grab.log"; then
        all=$(black_pixels "$shot" "$wx" "$wy" "$ww" "$wh")
        inside=$(black_pixels "$shot" "$cx" "$cy" "$cw" "$ch")
        WINDOW_LINES+=("window $name: $all black ($((all - inside)) outside the card)  at ${field[4]}, card ${field[5]}")
        # Outside the card nothing may be black; inside it, pure black is a dark icon's pixel at
        # most, never a hundredth of the card.
        if [ $((all - inside)) -gt 0 ] || [ $((inside * 100)) -gt $((cw * ch)) ]; then
          black_windows=$((black_windows + 1))
          WINDOW_LINES[-1]+="  NOT DRAWN"
        fi
      else
        WINDOW_LINES+=("window $name: the screen grab failed (see run/grab.log)")
        black_windows=$((black_windows + 1))
      fi
      echo "ui-tour: ${WINDOW_LINES[-1]}"
      { echo next >&"$TOUR_IN"; } 2>/dev/null || true
      ;;
    done) finished=1 ;;
    failed) failure="${field[*]:2}" ;;
  esac
done

exit_status=0
if [ "$finished" -ne 1 ] && [ -n "$failure" ] && kill -0 "$PROGRAM_PID" 2>/dev/null; then
  kill "$PROGRAM_PID" 2>/dev/null || true
fi
wait "$PROGRAM_PID" 2>/dev/null || exit_status=$?
PROGRAM_PID=""


{
  echo "Screen tour on $DISPLAY_NAME ($SCREEN_SIZE), $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "route: status  location opened (location shown)"
  for name in "${ROUTES[@]}"; do
    echo "$name: ${STATUS[$name]}  ${DETAIL[$name]}"
    printf '%s' "${LOGS[$name]:-}"
  done
  for line in "${WINDOW_LINES[@]}"; do echo "$line"; done
  if [ "$finished" -ne 1 ]; then
    reason="${failure:-the program ended with status $exit_status}"
    echo "${opening:-after ${ROUTES[-1]:-sign-in}}: crashed  $opening_location  $reason"
    echo "    last lines of the program's own output:"
    tail -n 15 "$PROGRAM_LOG" | sed 's/^/    /'
  fi
  ok=0; placeholder=0; error=0; missing=0; unusable=0
  declare -A SHOWN_PLACEHOLDERS=()
  unlisted=""
  for name in "${ROUTES[@]}"; do
    case "${STATUS[$name]}" in
      ok) ok=$((ok + 1)) ;;
      placeholder)
        placeholder=$((placeholder + 1))
        where="${DETAIL[$name]%% *}"
        # A page that moved on (a share link) is named by the page it shows.
        case "${DETAIL[$name]}" in *"(shows "*) where="${DETAIL[$name]##*(shows }"; where="${where%)}" ;; esac
        label="$(placeholder_label "$where")"
        if [ -n "$label" ]; then SHOWN_PLACEHOLDERS[$label]=1; else unlisted+=" $name"; fi
        ;;
      "not found")
        # The not-found page is meant to say so; any other page had a demo record's id.
        if [ "${name##*/}" = "not-found" ]; then ok=$((ok + 1)); else missing=$((missing + 1)); fi
        ;;
      "not available" | "other page" | empty) unusable=$((unusable + 1)) ;;
      *) error=$((error + 1)) ;;
    esac
  done
  listed=""
  for label in "${PLACEHOLDER_LABELS[@]}"; do
    [ -n "${SHOWN_PLACEHOLDERS[$label]:-}" ] && listed+="${listed:+, }$label"
  done
  echo "placeholder pages (README.md's list): ${listed:-none}"
  [ -n "$unlisted" ] && echo "placeholder pages missing from README.md's list:$unlisted"
  echo "pages: $ok ok, $placeholder placeholder, $missing not found, $unusable not usable, $error error view$([ "$finished" -ne 1 ] && echo ", crashed")"
} > "$REPORT"

cat "$REPORT"
if [ "$finished" -ne 1 ] || [ "$exit_status" -ne 0 ]; then
  echo "ui-tour: the tour did not finish: ${failure:-exit status $exit_status}" >&2
  exit 1
fi
if [ "$missing" -gt 0 ]; then
  echo "ui-tour: $missing page(s) said \"not found\" for a demo record's id" >&2
  exit 1
fi
if [ "$unusable" -gt 0 ]; then
  echo "ui-tour: $unusable page(s) were not usable (not available, another route's page, or empty for a demo record)" >&2
  exit 1
fi
if [ "$black_windows" -gt 0 ]; then
  echo "ui-tour: $black_windows window(s) not drawn whole on the screen" >&2
  exit 1
fi
