#!/usr/bin/env bash
# The header check's stamps (cmake/header_check_compile.sh): a unit that passed passes again
# without a compile while every file it read keeps its content, whatever the files' times; a
# change of content, of the flags or of the precompiled header's source compiles it again, and
# a header that no longer compiles alone fails however many stamps there are.
#   header_check_stamp_test.sh <launcher> <clang++>
set -uo pipefail
launcher=$1 real_clang=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
# The compiler the launcher is given counts its starts and, apart, its precompiled header builds.
cat > "$work/clang" <<CLANG
#!/bin/sh
echo x >> "$work/starts"
case " \$* " in *" c++-header "*) echo x >> "$work/pch_builds" ;; esac
exec "$real_clang" "\$@"
CLANG
chmod +x "$work/clang"
printf '#pragma once\n#include <string>\n' > "$work/pch.h"
printf '#pragma once\n#include "b.h"\ninline int a() { return b(); }\n' > "$work/src/a.h"
printf '#pragma once\ninline int b() { return 1; }\n' > "$work/src/b.h"
printf '#include "a.h"\n' > "$work/unit.cpp"

failures=0
starts() { [ -f "$work/starts" ] && wc -l < "$work/starts" || echo 0; }
# check NAME EXPECTED_STATUS COMPILED(yes|no) [extra flags...]
check() {
  local name=$1 want=$2 compiled=$3
  shift 3
  local before status after
  before=$(starts)
  (cd "$work" && "$launcher" "$work/clang" "$work/pch.h" "$work/pch" "$work/stamps" c++ -std=c++20 "$@" \
     -I "$work/src" -MD -MT unit.o -MF "$work/unit.d" -o "$work/unit.o" -c "$work/unit.cpp") 2>"$work/errors"
  status=$?
  after=$(starts)
  local got=no
  [ "$after" -gt "$before" ] && got=yes
  if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -eq 0 ]; } ||
     [ "$got" != "$compiled" ]; then
    echo "FAILED: $name: exit $status (wanted $want), compiled: $got (wanted $compiled)"
    cat "$work/errors"
    failures=$((failures + 1))
  fi
  if [ $status -eq 0 ] && ! grep -q "src/b.h" "$work/unit.d"; then
    echo "FAILED: $name: the dependency file does not name b.h"
    failures=$((failures + 1))
  fi
}

check "first run" pass yes
check "nothing changed" pass no
touch -d '2001-01-01' "$work/src/a.h" "$work/src/b.h" "$work/unit.cpp"
check "new file times, same content" pass no
printf '#pragma once\ninline int c() { return 1; }\n' > "$work/src/b.h"
check "an included header no longer declares what the header uses" fail yes
check "still broken" fail yes
printf '#pragma once\ninline int b() { return 1; }\n' > "$work/src/b.h"
check "mended back to the content that passed" pass no
printf '#pragma once\n// a note\ninline int b() { return 1; }\n' > "$work/src/b.h"
check "an included header's content changed" pass yes
check "other flags" pass yes -DKESTROVA_OTHER=1

# Libraries that differ only in their own include folders, the toolkit modules they name and
# where their files are share one precompiled header; other definitions get one of their own.
pch_builds() { [ -f "$work/pch_builds" ] && wc -l < "$work/pch_builds" || echo 0; }
before_sharing=$(pch_builds)
mkdir -p "$work/other_library"
check "a second library's definitions and folders" pass yes -DQT_CORE_LIB -DKESTROVA_DATA_DIR=\"/x\" -I "$work/other_library"
if [ "$(pch_builds)" != "$before_sharing" ]; then
  echo "FAILED: a library that differs only in its folders and toolkit modules built a precompiled header of its own"
  failures=$((failures + 1))
fi
check "a definition a toolkit header may read" pass yes -DQT_NO_CAST_FROM_ASCII
if [ "$(pch_builds)" = "$before_sharing" ]; then
  echo "FAILED: a unit with another toolkit definition used a precompiled header built without it"
  failures=$((failures + 1))
fi
printf '#pragma once\n#include <string>\n#include <vector>\n' > "$work/pch.h"
check "another precompiled header source" pass yes
exit $((failures > 0))
