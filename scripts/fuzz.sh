#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and the address and undefined-behaviour
# sanitizers) and runs each for a bounded time over its corpus.
# Usage: scripts/fuzz.sh BUILD_DIR JOBS SECONDS
set -euo pipefail
dir=${1:-build}
jobs=${2:-3}
seconds=${3:-60}
command -v clang++ >/dev/null || { echo "clang++ is needed for make fuzz (apt-get install clang)" >&2; exit 1; }

[ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug ${CMAKE_FLAGS:-}
targets=$(ninja -C "$dir" -t targets all | sed -n 's/^\([a-z_]*_fuzzer\): .*/\1/p' | sort -u)
[ -n "$targets" ] || { echo "No libFuzzer targets: clang's -fsanitize=fuzzer is not usable" >&2; exit 1; }
# shellcheck disable=SC2086
cmake --build "$dir" -j "$jobs" --target $targets

failed=()
for target in $targets; do
  name=${target%_fuzzer}
  work="$dir/fuzz/corpus_work_$name"
  mkdir -p "$work"
  # The input size limit and the corpus folder, as the target's test runs it.
  line=$(grep "add_test(\[=\[fuzz_$name\]=\]" "$dir/fuzz/CTestTestfile.cmake")
  max_len=$(sed -n 's/.*"-max_len=\([0-9]*\)".*/\1/p' <<<"$line")
  corpus=$(sed -n 's/.*" "\([^"]*\)")$/\1/p' <<<"$line")
  echo "== $name: $seconds s"
  if ! "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len="${max_len:-4096}" -print_final_stats=1 \
      "$work" "$corpus" 2> "$dir/fuzz/fuzz_$name.log"; then
    failed+=("$name")
    tail -40 "$dir/fuzz/fuzz_$name.log" >&2
  else
    grep -E "^stat::number_of_executed_units|^Done" "$dir/fuzz/fuzz_$name.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that found a failure: ${failed[*]}" >&2
  exit 1
fi
echo "All fuzz targets ran clean."
