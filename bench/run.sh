#!/usr/bin/env bash
# Counts the instructions of the programs' main jobs against /bin/true with
# callgrind, and their heap allocations with memcheck; and times the
# sending of a large document (-p) against cat, the best of several runs of
# each. Exits non-zero when a figure is over its bound. Not a timed test:
# instruction counts repeat, and the times are the best of several.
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
check "velmark elite 8lpi" 1.2 \
  "$(instructions "$build/bin/velmark" elite 8lpi)" "$baseline" \
  "$(allocations "$build/bin/velmark" elite 8lpi)"

# The pause sleeps, so it costs no instructions.
check "printf 'xq' | fontloom" 1.5 \
  "$(printf 'xq' | instructions "$build/bin/fontloom")" "$baseline" \
  "$(printf 'xq' | allocations "$build/bin/fontloom")"

settings=(-o "$work/memo.pcl" -s a:a,copies=2,reset)
check "fontloom -o FILE -s a:a,copies=2,reset" 1.5 \
  "$(instructions "$build/bin/fontloom" "${settings[@]}")" "$baseline" \
  "$(allocations "$build/bin/fontloom" "${settings[@]}")"

# A document of 200 MiB, sent after the codes, against cat: the best of
# five runs of each, in seconds.
big="$work/big"
head -c $((200 * 1024 * 1024)) /dev/urandom >"$big"
best() {  # command... -> the shortest of five runs, in seconds
  local run start end shortest=
  for run in 1 2 3 4 5; do
    # Each run writes a file of its own: emptying the last one's 200 MiB
    # would cost more than the copy.
    rm -f "$work/copy"
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    shortest=$(awk -v s="$start" -v e="$end" -v b="$shortest" \
      'BEGIN { t = e - s; if (b == "" || t < b) b = t; printf "%.4f", b }')
  done
  echo "$shortest"
}
# Each program's run against cat's, written as the prefix says (by_:
# a file of its own; append_by_: appended to): within 1.5x, the copy whole.
against_cat() {  # prefix, what cat does, what the programs do
  local job seconds ratio skip cat_seconds
  cat_seconds=$(best "${1}cat")
  printf '%-40s %9s s\n' "cat BIG $2 (200 MiB)" "$cat_seconds"
  for job in velmark fontloom; do
    seconds=$(best "$1$job")
    ratio=$(awk -v a="$seconds" -v b="$cat_seconds" 'BEGIN { printf "%.2f", a / b }')
    printf '%-40s %9s s  %s x cat (bound 1.5)\n' "$job ... $3" \
      "$seconds" "$ratio"
    # velmark's codes come first: 71 bytes, CAN, the tab set-up and FS.
    skip=0
    [ "$job" = velmark ] && skip=71
    if ! tail -c +$((skip + 1)) "$work/copy" | cmp -s - "$big"; then
      echo "  the copy is not the document"
      failed=1
    fi
    if ! awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }'; then
      echo "  over its bound"
      failed=1
    fi
  done
}
by_cat() { cat "$big" >"$work/copy"; }
by_velmark() { "$build/bin/velmark" -q -o "$work/copy" -p "$big" elite; }
by_fontloom() { "$build/bin/fontloom" -o "$work/copy" -p "$big"; }
against_cat by_ "> FILE" "-o FILE -p BIG"
# The same document appended to a file that others may append to too: a
# spool file bound to the printer, and a standard output opened with >>.
# Written through the buffer, not the kernel's copy, which would write at
# the descriptor's own offset.
append_by_cat() { cat "$big" >>"$work/copy"; }
append_by_velmark() { DEVICE_LPT1="$work/copy" "$build/bin/velmark" -q -p "$big" elite; }
append_by_fontloom() { "$build/bin/fontloom" -o - -p "$big" >>"$work/copy"; }
against_cat append_by_ ">> FILE" "-p BIG, appended"

# The same document through the velmark backend to a network printer on
# 127.0.0.1, against the server's socket backend alone, both run by hand
# as the server runs them: descriptors 3 and 4 open (FIFOs here, which
# have nothing to say), the document as FILE. The best of five each.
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
"$work/printer" "$work/taken" >"$work/port" &
printer=$!
trap 'kill "$printer" 2>/dev/null; rm -rf "$work"' EXIT
until [ -s "$work/port" ]; do sleep 0.05; done
port=$(cat "$work/port")
mkfifo "$work/back" "$work/side"
by_socket() {
  rm -f "$work/taken"
  DEVICE_URI=socket://127.0.0.1:$port "$socket_backend" 1 bench big 1 "" \
    "$big" 3<>"$work/back" 4<>"$work/side" 2>/dev/null
  until [ -s "$work/taken" ]; do sleep 0.01; done
}
by_backend() {
  rm -f "$work/taken"
  DEVICE_URI=velmark:/escp/elite/socket://127.0.0.1:$port \
    CUPS_SERVERBIN=$server_bin "$build/backend/velmark" 1 bench big 1 "" \
    "$big" 3<>"$work/back" 4<>"$work/side" 2>/dev/null
  until [ -s "$work/taken" ]; do sleep 0.01; done
}
socket_seconds=$(best by_socket)
printf '%-40s %9s s\n' "socket backend, FILE (200 MiB)" "$socket_seconds"
seconds=$(best by_backend)
ratio=$(awk -v a="$seconds" -v b="$socket_seconds" 'BEGIN { printf "%.2f", a / b }')
printf '%-40s %9s s  %s x the socket backend (bound 1.2)\n' \
  "velmark backend, FILE" "$seconds" "$ratio"
# ESC @, ESC/P's elite and its tab stops, then the document.
if [ "$(cat "$work/taken")" != $((200 * 1024 * 1024 + 2 + 3 + 19)) ]; then
  echo "  the printer took $(cat "$work/taken") bytes"
  failed=1
fi
if ! awk -v r="$ratio" 'BEGIN { exit !(r <= 1.2) }'; then
  echo "  over its bound"
  failed=1
fi

exit "$failed"
