#!/usr/bin/env bash
# Counts the instructions of the programs' main jobs against /bin/true with
# callgrind, and their heap allocations with memcheck; and times a large
# document sent by each program (-p) against cat, and through the velmark
# backend against the server's socket backend, in paired runs. Exits
# non-zero when a figure is over its bound. Not a timed test: instruction
# counts repeat, and each time is a ratio of medians over paired runs,
# named with its measure (cpu: user and system time of the command and
# its children; wall: elapsed time).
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

# The bounds, each a ratio of the figure beside it.
bound_velmark_start=1.2   # instructions, against /bin/true
bound_fontloom_start=1.5
bound_print_cpu=1.05      # cpu of -p BIG to a file, against cat's
bound_backend_wall=1.2    # wall of a job through the velmark backend,
                          # against the socket backend's alone
rounds=${BENCH_ROUNDS:-7} # paired runs of each comparison

failed=0
check() {  # name bound-ratio count baseline allocations
  local ratio
  ratio=$(awk -v a="$3" -v b="$4" 'BEGIN { printf "%.3f", a / b }')
  printf '%-40s %9d instructions  %s x /bin/true (bound %s)  %s heap allocations\n' \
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
printf '%-40s %9d instructions\n' "/bin/true" "$baseline"
check "velmark elite 8lpi" "$bound_velmark_start" \
  "$(instructions "$build/bin/velmark" elite 8lpi)" "$baseline" \
  "$(allocations "$build/bin/velmark" elite 8lpi)"

# The pause sleeps, so it costs no instructions.
check "printf 'xq' | fontloom" "$bound_fontloom_start" \
  "$(printf 'xq' | instructions "$build/bin/fontloom")" "$baseline" \
  "$(printf 'xq' | allocations "$build/bin/fontloom")"

settings=(-o "$work/memo.pcl" -s a:a,copies=2,reset)
check "fontloom -o FILE -s a:a,copies=2,reset" "$bound_fontloom_start" \
  "$(instructions "$build/bin/fontloom" "${settings[@]}")" "$baseline" \
  "$(allocations "$build/bin/fontloom" "${settings[@]}")"

# Paired runs: each round runs every command of a comparison once, in
# turn (the order reversed every other round), so that what else the
# machine does falls on all of them alike; each figure is the ratio of the
# medians of one measure.
measure() {  # command... -> "wall cpu" of one run, in seconds
  local TIMEFORMAT='%R %U %S' times
  times=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%s %.4f\n", $1, $2 + $3 }' <<<"$times"
}
median() {  # numbers on standard input -> their median
  sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2);
    printf "%.4f", NR % 2 ? v[m] : (v[m] + v[m + 1]) / 2 }'
}
# paired NAME COMMAND... : each command's runs, in $work/runs/NAME.COMMAND
paired() {
  local name=$1 round command order
  shift
  mkdir -p "$work/runs"
  for command in "$@"; do : >"$work/runs/$name.$command"; done
  for round in $(seq "$rounds"); do
    order=("$@")
    if [ $((round % 2)) = 0 ]; then
      order=()
      for command in "$@"; do order=("$command" "${order[@]}"); done
    fi
    for command in "${order[@]}"; do
      # Not the removal of the last copy: its blocks are freed meanwhile.
      rm -f "$work/copy"
      measure "$command" >>"$work/runs/$name.$command"
    done
  done
}
figure() {  # name command column -> the median of that measure
  local column=1
  [ "$3" = cpu ] && column=2
  cut -d' ' -f"$column" "$work/runs/$1.$2" | median
}
# compare LABEL NAME COMMAND BASELINE MEASURE BOUND BASELINE-LABEL
compare() {
  local ratio
  ratio=$(awk -v a="$(figure "$2" "$3" "$5")" -v b="$(figure "$2" "$4" "$5")" \
    'BEGIN { printf "%.3f", a / b }')
  printf '%-40s %s %6s s  %s x %s (%s; median of %s paired runs; bound %s)\n' \
    "$1" "$5" "$(figure "$2" "$3" "$5")" "$ratio" "$7" "$5" "$rounds" "$6"
  if ! awk -v r="$ratio" -v m="$6" 'BEGIN { exit !(r <= m) }'; then
    echo "  over its bound"
    failed=1
  fi
}

# A document of 200 MiB, sent after the codes, against cat.
big="$work/big"
head -c $((200 * 1024 * 1024)) /dev/urandom >"$big"
# Each run writes a file of its own: emptying the last one's 200 MiB would
# cost more than the copy. The copy must be the document.
rm_copy() { rm -f "$work/copy"; }
copied() {  # skip: velmark's codes come first (71 bytes: CAN, the tabs, FS)
  if ! tail -c +$(($1 + 1)) "$work/copy" | cmp -s - "$big"; then
    echo "  the copy is not the document"
    failed=1
  fi
}
by_cat() { cat "$big" >"$work/copy"; }
by_velmark() { "$build/bin/velmark" -q -o "$work/copy" -p "$big" elite; }
by_fontloom() { "$build/bin/fontloom" -o "$work/copy" -p "$big"; }
# The same document appended to a file that others may append to too: a
# spool file bound to the printer, and a standard output opened with >>.
# Written at its end, a write at a time, not by the kernel's copy, which
# would write at the descriptor's own offset.
append_by_cat() { cat "$big" >>"$work/copy"; }
append_by_velmark() { DEVICE_LPT1="$work/copy" "$build/bin/velmark" -q -p "$big" elite; }
append_by_fontloom() { "$build/bin/fontloom" -o - -p "$big" >>"$work/copy"; }
rm_copy && by_velmark && copied 71
rm_copy && by_fontloom && copied 0
rm_copy && append_by_velmark && copied 71
rm_copy && append_by_fontloom && copied 0
paired print by_cat by_velmark by_fontloom
paired append append_by_cat append_by_velmark append_by_fontloom
printf '%-40s %s %6s s\n' "cat BIG > FILE (200 MiB)" cpu "$(figure print by_cat cpu)"
compare "velmark -o FILE -p BIG" print by_velmark by_cat cpu "$bound_print_cpu" cat
compare "fontloom -o FILE -p BIG" print by_fontloom by_cat cpu "$bound_print_cpu" cat
printf '%-40s %s %6s s\n' "cat BIG >> FILE" cpu "$(figure append append_by_cat cpu)"
compare "velmark -p BIG, appended" append append_by_velmark append_by_cat cpu "$bound_print_cpu" cat
compare "fontloom -p BIG, appended" append append_by_fontloom append_by_cat cpu "$bound_print_cpu" cat

# The same document through the velmark backend to a network printer on
# 127.0.0.1, against the server's socket backend alone, both run by hand
# as the server runs them: descriptors 3 and 4 open (FIFOs here, which
# have nothing to say), the document as FILE.
socket_backend=
for folder in /usr/lib/cups /usr/libexec/cups; do
  [ -x "$folder/backend/socket" ] && socket_backend=$folder/backend/socket &&
    server_bin=$folder && break
done
if [ -z "$socket_backend" ]; then
  echo "CUPS's socket backend is not installed: no backend bench (Debian's cups)"
  exit "$failed"
fi
# The server's user, as which both may run, reads the document.
chmod 755 "$work"
chmod 644 "$big"
c++ -O2 -o "$work/printer" "$root/bench/discarding_printer.cc"
# Its port, then the bytes of each connection once it has ended, a line
# each: a run ends when the printer has counted it.
exec 7< <(exec "$work/printer")
printer=$!
trap 'kill "$printer" 2>/dev/null; rm -rf "$work"' EXIT
read -r port <&7
mkfifo "$work/back" "$work/side"
taken=
by_socket() {
  DEVICE_URI=socket://127.0.0.1:$port "$socket_backend" 1 bench big 1 "" \
    "$big" 3<>"$work/back" 4<>"$work/side" 2>/dev/null
  read -r taken <&7
}
by_backend() {
  DEVICE_URI=velmark:/escp/elite/socket://127.0.0.1:$port \
    CUPS_SERVERBIN=$server_bin "$build/backend/velmark" 1 bench big 1 "" \
    "$big" 3<>"$work/back" 4<>"$work/side" 2>/dev/null
  read -r taken <&7
}
# ESC @, ESC/P's elite and its tab stops, then the document.
by_backend
if [ "$taken" != $((200 * 1024 * 1024 + 2 + 3 + 19)) ]; then
  echo "  the printer took $taken bytes through the velmark backend"
  failed=1
fi
paired backend by_socket by_backend
printf '%-40s %s %6s s\n' "socket backend, FILE (200 MiB)" wall "$(figure backend by_socket wall)"
compare "velmark backend, FILE" backend by_backend by_socket wall \
  "$bound_backend_wall" "the socket backend"

exit "$failed"
