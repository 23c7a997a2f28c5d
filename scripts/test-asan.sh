#!/usr/bin/env bash
# Builds the test executables of the widget-free libraries and the stand-in with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build folder, then runs each of them.
# Usage: scripts/test-asan.sh BUILD_DIR JOBS
set -euo pipefail
dir=${1:-build-asan}
jobs=${2:-3}
suites=(brenk_common_tests kestrova_services_tests standin_tests aac_encoder_tests)

# g++ builds this tree unless CC, CXX or CMAKE_FLAGS name a compiler: the Debug tree is clang's, so
# here the library suites run on the other compiler's code.
compilers=()
if [[ -z ${CC:-}${CXX:-} ]]; then compilers=("-DCMAKE_C_COMPILER=$(command -v gcc)" "-DCMAKE_CXX_COMPILER=$(command -v g++)"); fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKESTROVA_SANITIZE=ON \
  -DKESTROVA_BUILD_BENCHMARKS=OFF "${compilers[@]}" ${CMAKE_FLAGS:-}
cmake --build "$dir" -j "$jobs" --target "${suites[@]}" kestrova-standin

export QT_QPA_PLATFORM=offscreen
# Leaks of the toolkit's own singletons at exit are not findings; memory errors and undefined
# behaviour stop the run.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for suite in "${suites[@]}"; do
  exe="$dir/tests/$suite"
  [ -x "$exe" ] || continue
  echo "== $suite"
  start=$(date +%s)
  if ! "$exe" --gtest_brief=1; then failed+=("$suite"); fi
  echo "== $suite: $(( $(date +%s) - start )) s"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed under the sanitizers: ${failed[*]}" >&2
  exit 1
fi
echo "All sanitized suites passed."
