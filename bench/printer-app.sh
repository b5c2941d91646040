#!/usr/bin/env bash
# The printer application's figures (bench/printer_app_bench.cc): a
# 20-page text job against velmark's backend in a private print server,
# and the server's memory idle and with a 200 MiB raw job in flight.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target printer_app_bench >/dev/null
"$build/bench/printer_app_bench" | grep -v -e '^\[' -e '^Running main' -e '^$'
