#!/usr/bin/env bash
# Compiler launcher of the header check (see HeaderCheck.cmake).
#
#   header_check_compile.sh <clang++> <precompiled header source> <folder of built ones> <compiler> <arguments...>
#
# The build hands it the project compiler's command line for one translation unit. It compiles
# the unit with clang for syntax only, on a precompiled header of the toolkit that is built once
# per set of flags with its template instantiations done inside it, so a unit costs what its own
# headers cost. It writes the dependency file the build asked for and touches the object.
set -euo pipefail

clang=$1 pch_source=$2 pch_folder=$3
shift 4  # the project compiler is replaced by clang

flags=() output='' source='' depfile='' deptarget='' make_deps=0
while (($#)); do
  case $1 in
    -o) output=$2; shift ;;
    -c) source=$2; shift ;;
    -MF) depfile=$2; shift ;;
    -MT) deptarget=$2; shift ;;
    -MD) make_deps=1 ;;
    # Options of the project compiler that clang lacks or that do not matter for syntax.
    -fcoroutines | -Wno-subobject-linkage | -Winvalid-pch | -g*) ;;
    *) flags+=("$1") ;;
  esac
  shift
done
if [[ -z $output || -z $source ]]; then
  echo "header_check_compile.sh: no -o or -c in the command line" >&2
  exit 2
fi

# One precompiled header per distinct set of flags (libraries differ in definitions and folders),
# rebuilt when its source or the compiler changes (the compiler's file is named by its size and
# time: starting it for its version cost every unit more than the rest of this script).
key=$( { printf '%s\n' "${flags[@]}" "$pch_source"; stat -c %Y "$pch_source"; stat -L -c '%n %s %Y' "$clang"; } | sha1sum | cut -c1-16)
pch="$pch_folder/$key.pch"
mkdir -p "$pch_folder"

build_pch() {
  local partial="$pch.$$.partial"
  "$clang" "${flags[@]}" -w -fpch-instantiate-templates -x c++-header "$pch_source" -o "$partial"
  mv -f "$partial" "$pch"
}

{
  flock 9
  [[ -s $pch ]] || build_pch
} 9>"$pch.lock"

compile() {
  local deps=()
  if ((make_deps)); then deps=(-MD -MF "$depfile" -MT "$deptarget"); fi
  "$clang" "${flags[@]}" -w -fsyntax-only -include-pch "$pch" "${deps[@]}" "$source"
}

# A header updated since the precompiled header was built makes clang refuse it: build it again
# once and retry. The new one replaces the old by a rename, so the units still reading the old one
# keep it, and a unit that finds it already replaced by another does not build it again.
used=$(stat -c %i "$pch")
if ! messages=$(compile 2>&1); then
  if grep -q 'has been modified since the precompiled header\|precompiled header.*was built' <<<"$messages"; then
    { flock 9; [[ $(stat -c %i "$pch" 2>/dev/null) != "$used" ]] || build_pch; } 9>"$pch.lock"
    messages=''
    compile
  else
    printf '%s\n' "$messages" >&2
    exit 1
  fi
fi
[[ -n $messages ]] && printf '%s\n' "$messages" >&2
touch "$output"
