#!/usr/bin/env bash
# Builds velmark and runs its main job, "velmark elite 8lpi". Without a
# printer the printer is bound to printer.out in this folder, and the bytes
# it received are shown as a hex dump.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target velmark >/dev/null

if [ -z "${DEVICE_LPT1:-}" ] && ! [ -w /dev/lp0 ]; then
  export DEVICE_LPT1="$PWD/printer.out"
  : >"$DEVICE_LPT1"
fi

status=0
"$root/build/bin/velmark" elite 8lpi || status=$?
if [ "${DEVICE_LPT1:-}" = "$PWD/printer.out" ]; then
  echo "Bytes sent to the printer ($DEVICE_LPT1):"
  od -A d -t x1 -v "$DEVICE_LPT1"
fi
exit "$status"
