#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and the address and undefined-behaviour
# sanitizers; these `<name>_fuzzer` targets are built only here) and runs each for a bounded time
# over its corpus; the targets that need the common library run under their own mutation driver
# (same sanitizers) for the same time.
# Usage: scripts/fuzz.sh BUILD_DIR JOBS SECONDS   (FUZZ_TARGETS="xls_reader wav_header" runs only those)
set -euo pipefail
dir=${1:-build}
jobs=${2:-3}
seconds=${3:-60}
command -v clang++ >/dev/null || { echo "clang++ is needed for make fuzz (apt-get install clang)" >&2; exit 1; }

[ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug ${CMAKE_FLAGS:-}
targets=$(ninja -C "$dir" -t targets all | sed -n 's/^\([a-z_]*_fuzzer\): .*/\1/p' | sort -u)
[ -n "$targets" ] || { echo "No libFuzzer targets: clang's -fsanitize=fuzzer is not usable" >&2; exit 1; }
# The plain drivers (fuzz_<name>) of the targets that have no libFuzzer build.
linked=$(ninja -C "$dir" -t targets all | sed -n 's/^fuzz_\([a-z_]*\): phony$/\1/p' | grep -v '_autogen' | sort -u |
  while read -r n; do grep -qx "${n}_fuzzer" <<<"$targets" || echo "$n"; done)
names="$(for t in $targets; do echo "${t%_fuzzer}"; done) $linked"
if [ -n "${FUZZ_TARGETS:-}" ]; then
  wanted=" $FUZZ_TARGETS "
  names=$(for n in $names; do case "$wanted" in *" $n "*) echo "$n";; esac; done)
  [ -n "$names" ] || { echo "None of FUZZ_TARGETS ($FUZZ_TARGETS) is a fuzz target" >&2; exit 1; }
fi
build_targets=$(for n in $names; do if grep -qx "${n}_fuzzer" <<<"$targets"; then echo "${n}_fuzzer"; else echo "fuzz_$n"; fi; done)
# shellcheck disable=SC2086
cmake --build "$dir" -j "$jobs" --target $build_targets

failed=()
for name in $names; do
  work="$dir/fuzz/corpus_work_$name"
  mkdir -p "$work"
  # The input size limit and the corpus folder, as the target's test runs it.
  line=$(grep "add_test(\[=\[fuzz_$name\]=\]" "$dir/fuzz/CTestTestfile.cmake")
  max_len=$(sed -n 's/.*"-max_len=\([0-9]*\)".*/\1/p' <<<"$line")
  corpus=$(sed -n 's/.*" "\([^"]*\)")$/\1/p' <<<"$line")
  echo "== $name: $seconds s"
  if grep -qx "${name}_fuzzer" <<<"$targets"; then
    command=("$dir/fuzz/${name}_libfuzzer" -max_total_time="$seconds" -max_len="${max_len:-4096}" -print_final_stats=1 "$work" "$corpus")
  else
    command=(env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" "$corpus")
  fi
  if ! "${command[@]}" > "$dir/fuzz/fuzz_$name.out" 2> "$dir/fuzz/fuzz_$name.log"; then
    failed+=("$name")
    tail -40 "$dir/fuzz/fuzz_$name.log" >&2
  else
    grep -hE "^stat::number_of_executed_units|^Done|^ran " "$dir/fuzz/fuzz_$name.log" "$dir/fuzz/fuzz_$name.out" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that found a failure: ${failed[*]}" >&2
  exit 1
fi
echo "All fuzz targets ran clean."
