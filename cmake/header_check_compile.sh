#!/usr/bin/env bash
# Compiler launcher of the header check (see HeaderCheck.cmake).
#
#   header_check_compile.sh <clang++> <precompiled header source> <folder of built ones> <folder of stamps> <compiler> <arguments...>
#
# The build hands it the project compiler's command line for one translation unit. It compiles
# the unit with clang for syntax only, on a precompiled header of the toolkit that is built once
# per set of flags with its template instantiations done inside it, so a unit costs what its own
# headers cost. It writes the dependency file the build asked for and touches the object.
#
# A unit that passed leaves a stamp: the content hash of every file its compile read (the
# dependency file's list), under a name made of the compiler, the flags, the precompiled header's
# source and the unit. While every one of those files has the content it had then, the unit
# passes again without a compile, whatever the files' times say (a checkout, a branch switched
# and back, a fresh tree given the stamps of an earlier one). A unit that fails leaves none.
set -euo pipefail

clang=$1 pch_source=$2 pch_folder=$3 stamp_folder=$4
shift 5  # the project compiler is replaced by clang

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

# The precompiled header holds toolkit and library headers only. What libraries differ in does
# not change what it holds: their own include folders, the definitions that name the toolkit
# modules they link (QT_*_LIB, read by no header it includes) or point at files of ours
# (KESTROVA_*), and the order and number of the toolkit's include folders. So it is built without
# the first two and named without any of them: the libraries that share a source share one
# precompiled header (built once, not once a library: ~25 s each and 80 MB). It is rebuilt when
# its source or the compiler changes (the compiler's file is named by its size and time: starting
# it for its version cost every unit more than the rest of this script).
pch_flags=() pch_key_flags=()
for ((i = 0; i < ${#flags[@]}; i++)); do
  case ${flags[i]} in
    -I) i=$((i + 1)) ;;
    -I* | -DQT_*_LIB | -DKESTROVA_*) ;;
    -isystem) pch_flags+=("${flags[i]}" "${flags[i + 1]}"); i=$((i + 1)) ;;
    -isystem*) pch_flags+=("${flags[i]}") ;;
    *) pch_flags+=("${flags[i]}"); pch_key_flags+=("${flags[i]}") ;;
  esac
done
key=$( { printf '%s\n' "${pch_key_flags[@]}" "$pch_source"; stat -c %Y "$pch_source"; stat -L -c '%n %s %Y' "$clang"; } | sha1sum | cut -c1-16)
pch="$pch_folder/$key.pch"

# The stamp of this unit under these flags, this compiler and this precompiled header's content.
stamp_key=$( { printf '%s\n' "${flags[@]}" "$pch_source" "$source"; sha1sum < "$pch_source"; stat -L -c '%n %s %Y' "$clang"; } | sha1sum | cut -c1-40)
stamp="$stamp_folder/$stamp_key"

# A stamp holds one line per file the compile read: the content hash of the project's files
# ("HASH  FILE", as sha1sum writes it) and the size and time of installed ones under /usr
# ("= SIZE TIME FILE"), which a package upgrade changes, without reading a thousand toolkit
# headers each time. The lines are handled by sed, grep and xargs rather than bash loops, which
# cost more than the rest of a stamp's check.
stamp_holds() {
  [[ -s $stamp ]] || return 1
  sed -n '/^= /!p' "$stamp" | sha1sum --check --quiet --status - 2>/dev/null || return 1
  [[ $(sed -n 's/^= [0-9]* [0-9]* //p' "$stamp" | xargs -r -d '\n' stat -L -c '= %s %Y %n' -- 2>/dev/null) == \
     "$(sed -n '/^= /p' "$stamp")" ]]
}

if stamp_holds; then
  # The dependency file the build asked for names the files the stamp names.
  if ((make_deps)); then
    { printf '%s: \\\n' "$deptarget"
      sed -e 's/^= [0-9]* [0-9]* //' -e 's/^[0-9a-f]\{40\}  //' -e 's/ /\\ /g' -e 's/^/  /' -e 's/$/ \\/' "$stamp"
      echo; } > "$depfile"
  fi
  touch "$output"
  exit 0
fi
mkdir -p "$pch_folder" "$stamp_folder"

build_pch() {
  local partial="$pch.$$.partial"
  "$clang" "${pch_flags[@]}" -w -fpch-instantiate-templates -x c++-header "$pch_source" -o "$partial"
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

# The files the compile read, from its dependency file (names split at blanks, a blank in a
# name escaped), go into this unit's stamp: the next run that finds them unchanged needs no
# compile. The stamp replaces the old one by a rename, whole or not at all.
if ((make_deps)); then
  read_files=$(sed -e '1s/^[^:]*://' -e 's/\\$//' -e 's/\\ /\x01/g' "$depfile" | tr ' \t' '\n\n' |
    sed -e '/^$/d' -e 's/\x01/ /g')
  partial="$stamp.$$.partial"
  if { sed -n '\|^/usr/|!p' <<<"$read_files" | xargs -r -d '\n' sha1sum -- &&
       sed -n '\|^/usr/|p' <<<"$read_files" | xargs -r -d '\n' stat -L -c '= %s %Y %n' --; } > "$partial" 2>/dev/null; then
    mv -f "$partial" "$stamp"
  else
    rm -f "$partial"
  fi
fi
touch "$output"
