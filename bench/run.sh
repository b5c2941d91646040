#!/usr/bin/env bash
# Counts the instructions of the programs' main jobs against /bin/true with
# callgrind, and their heap allocations with memcheck. Exits non-zero when a
# figure is over its bound. Not a timed test: instruction counts repeat.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() {  # command... -> instruction count
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" \
    2>"$work/callgrind.log" >/dev/null
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log"
}
allocations() {  # command... -> number of heap allocations
  valgrind --tool=memcheck "$@" 2>"$work/memcheck.log" >/dev/null
  sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' "$work/memcheck.log" |
    tr -d ,
}

failed=0
check() {  # name bound-ratio count baseline allocations
  local ratio
  ratio=$(awk -v a="$3" -v b="$4" 'BEGIN { printf "%.3f", a / b }')
  printf '%-34s %9d instructions  %s x /bin/true (bound %s)  %s heap allocations\n' \
    "$1" "$3" "$ratio" "$2" "$5"
  if ! awk -v r="$ratio" -v m="$2" 'BEGIN { exit !(r <= m) }' || [ "$5" != 0 ]; then
    echo "  over its bound"
    failed=1
  fi
}

# The same environment for all: the dynamic loader's start-up work grows
# with the number of variables.
export DEVICE_CON="$work/console" DEVICE_LPT1="$work/printer"
baseline=$(instructions /bin/true)
printf '%-34s %9d instructions\n' "/bin/true" "$baseline"
check "velmark elite 8lpi" 1.2 \
  "$(instructions "$build/bin/velmark" elite 8lpi)" "$baseline" \
  "$(allocations "$build/bin/velmark" elite 8lpi)"

# The pause sleeps, so it costs no instructions.
check "printf 'xq' | fontloom" 1.5 \
  "$(printf 'xq' | instructions "$build/bin/fontloom")" "$baseline" \
  "$(printf 'xq' | allocations "$build/bin/fontloom")"

exit "$failed"
