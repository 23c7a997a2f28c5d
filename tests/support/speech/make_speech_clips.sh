#!/usr/bin/env bash
# Makes the speech fixtures of the speech worker's tests: 16 kHz mono 16-bit WAV clips spoken by
# flite (its "rms" and "slt" voices, which the recogniser transcribes best), joined and padded
# with ffmpeg. The clips are committed, so only this script needs the two tools.
set -euo pipefail
cd "$(dirname "$0")"

need=()
command -v flite >/dev/null || need+=(flite)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
if ((${#need[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# say VOICE OUT TEXT: one stretch of speech at 16 kHz mono.
say() {
  flite -voice "$1" -t "$3" -o "$work/raw.wav"
  ffmpeg -loglevel error -y -i "$work/raw.wav" -ar 16000 -ac 1 -sample_fmt s16 "$2"
}
# gap SECONDS OUT: digital silence.
gap() {
  ffmpeg -loglevel error -y -f lavfi -i "anullsrc=r=16000:cl=mono" -t "$1" -sample_fmt s16 "$2"
}
# join OUT IN...: the inputs one after another.
join() {
  local out=$1
  shift
  local list="$work/list.txt"
  : >"$list"
  for f in "$@"; do echo "file '$f'" >>"$list"; done
  ffmpeg -loglevel error -y -f concat -safe 0 -i "$list" -c pcm_s16le -ar 16000 -ac 1 "$out"
}

first="the water damage in the kitchen reached the ceiling and the floor boards near the back door of the house"
second="we measured the living room walls and found the plaster soft and wet along the whole north side of the old house"
third="the roof tiles over the garage were broken by the storm and the gutters need replacing as well"

gap 0.5 "$work/lead.wav"
gap 1.5 "$work/pause.wav"

say rms "$work/sentence.wav" "the roof was damaged by the storm"
join sentence.wav "$work/lead.wav" "$work/sentence.wav" "$work/lead.wav"

say rms "$work/a1.wav" "$first"
say slt "$work/b1.wav" "$second"
say rms "$work/a2.wav" "$third"
join two_voices.wav "$work/lead.wav" "$work/a1.wav" "$work/pause.wav" "$work/b1.wav" "$work/pause.wav" "$work/a2.wav" "$work/lead.wav"

say rms "$work/c2.wav" "$second"
join one_voice_turns.wav "$work/lead.wav" "$work/a1.wav" "$work/pause.wav" "$work/c2.wav" "$work/pause.wav" "$work/a2.wav" "$work/lead.wav"

gap 3 silence.wav
