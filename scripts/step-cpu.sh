#!/usr/bin/env bash
# step-cpu.sh LOG COMMAND...: runs COMMAND (a compile, link or other build step; the build's
# launcher when KESTROVA_STEP_CPU_LOG is set) and appends to LOG one line: the user and system
# CPU seconds of COMMAND and all its children, and what it made (the file after -o, else the
# info file of an AUTOMOC or AUTORCC step, else the last argument). Exits with COMMAND's status.
log=$1
shift
made=${*: -1}
prev=
for arg in "$@"; do
  if [ "$prev" = -o ]; then made=$arg; break; fi
  case $arg in *Info.json) made=$arg ;; esac  # cmake_autogen and cmake_autorcc
  prev=$arg
done
# bash's `time` reports the user and system time of COMMAND and all its children; its report
# goes to the shell's standard error, here the log, and COMMAND's own to the build's.
TIMEFORMAT="%U %S ${made//%/%%}"
{ time "$@" 2>&3 3>&-; } 3>&2 2>>"$log"
