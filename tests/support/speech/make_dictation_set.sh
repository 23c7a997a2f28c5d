#!/usr/bin/env bash
# Makes the dictation set: every sentence of dictation/tuning.txt and dictation/held_out.txt
# (what assessors dictate on site) spoken by every English voice of Debian's synthesisers
# (flite's, a few espeak-ng variants, festival's), as 16 kHz mono 16-bit WAV clips with half a
# second of silence either side.
#
#   make_dictation_set.sh [OUT_DIR]      (default: build/dictation of the source tree)
#
# OUT_DIR/<voice>/tuning_NN.wav and held_out_NN.wav hold sentence NN (from 01) of each half, with
# OUT_DIR/<voice>/rate the voice's own sample rate; the two reference texts are copied to OUT_DIR.
# bench_speech_dictation measures the recogniser on the set. The synthesisers are deterministic,
# so the set need not be kept: the same script makes the same clips. It also refreshes the few
# clips of the set the tests use (dictation/*.wav here).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../../build/dictation"}

packages=(flite espeak-ng festival festvox-kallpc16k festvox-kdlpc16k festvox-us-slt-hts ffmpeg)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# speak VOICE TEXT RAW: the synthesiser's own output for one sentence.
speak() {
  local voice=$1 text=$2 raw=$3 tmp="$work/$1"
  case "$voice" in
    flite-*) flite -voice "${voice#flite-}" -t "$text" -o "$raw" ;;
    espeak-ng-en-us) espeak-ng -v en-us -w "$raw" "$text" ;;
    espeak-ng-en-us-f3) espeak-ng -v en-us+f3 -w "$raw" "$text" ;;
    espeak-ng-en-gb) espeak-ng -v en-gb -w "$raw" "$text" ;;
    festival-*)
      local name
      case "$voice" in
        festival-kal) name=kal_diphone ;;
        festival-ked) name=ked_diphone ;;
        festival-slt-hts) name=cmu_us_slt_arctic_hts ;;
      esac
      printf '%s\n' "$text" >"$tmp/text.txt"
      text2wave -eval "(voice_$name)" "$tmp/text.txt" -o "$raw" ;;
  esac
}

voices=(flite-awb flite-kal flite-kal16 flite-rms flite-slt
        espeak-ng-en-us espeak-ng-en-us-f3 espeak-ng-en-gb
        festival-kal festival-ked festival-slt-hts)

# speak_all VOICE: both halves by one voice, resampled to 16 kHz and padded with silence.
speak_all() {
  local voice=$1 dir="$out/$1" tmp="$work/$1"
  mkdir -p "$dir" "$tmp"
  for half in tuning held_out; do
    n=0
    while IFS= read -r sentence; do
      n=$((n + 1))
      speak "$voice" "$sentence" "$tmp/raw.wav" </dev/null
      ffprobe -v error -show_entries stream=sample_rate -of csv=p=0 "$tmp/raw.wav" </dev/null >"$dir/rate"
      ffmpeg -nostdin -loglevel error -y -i "$tmp/raw.wav" -af "adelay=500:all=1,apad=pad_dur=0.5" \
        -ar 16000 -ac 1 -c:a pcm_s16le "$(printf '%s/%s_%02d.wav' "$dir" "$half" "$n")"
    done <"$here/dictation/$half.txt"
  done
  echo "$voice: $n + $n clips"
}

mkdir -p "$out"
cp "$here/dictation/tuning.txt" "$here/dictation/held_out.txt" "$out/"
# One voice a process: the synthesisers are single-threaded.
pids=()
for voice in "${voices[@]}"; do
  speak_all "$voice" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

# The tests' clips: held-out sentences by a voice other than the fixtures' own.
cp "$out/flite-slt/held_out_01.wav" "$here/dictation/plasterboard_square_metres.wav"
cp "$out/flite-slt/held_out_22.wav" "$here/dictation/blocked_downpipe.wav"
