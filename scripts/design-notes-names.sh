#!/usr/bin/env bash
# Lists the backticked names of ARCHITECTURE.md at a revision that no design note of the working
# tree mentions any more (ARCHITECTURE.md and every README.md beside the code). Exits 1 when one is
# missing. Used when notes move between files: nothing may be lost on the way.
#   scripts/design-notes-names.sh [REVISION]   (default: HEAD)
set -euo pipefail
cd "$(dirname "$0")/.."
rev="${1:-HEAD}"

names_of() { grep -o '`[^`]*`' | sort -u; }

before="$(git show "$rev:ARCHITECTURE.md" | names_of)"
mapfile -t notes < <(git ls-files --cached --others --exclude-standard -- 'ARCHITECTURE.md' '*README.md')
after="$(cat "${notes[@]}" | names_of)"

missing="$(comm -23 <(printf '%s\n' "$before") <(printf '%s\n' "$after"))"
count_before=$(printf '%s\n' "$before" | grep -c . || true)
if [ -n "$missing" ]; then
  echo "Names of ARCHITECTURE.md at $rev missing from the design notes:"
  printf '%s\n' "$missing"
  exit 1
fi
echo "All $count_before backticked names of ARCHITECTURE.md at $rev are in the design notes (${#notes[@]} files)."
