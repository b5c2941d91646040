#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for FUZZ_SECONDS (60) from its
# committed seed corpus, all at once, saying every 15 seconds how far each
# has come. Fails on any finding; what was found is kept in
# fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)

echo "fuzz: building the fuzz targets with clang (build-fuzz/)"
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DFUZZ=ON -DSANITIZE=address,undefined -DBUILD_TESTING=OFF \
  -DWARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-fuzz -j "$jobs"

mkdir -p fuzz-findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fuzz() {  # target corpus
  mkdir -p "$work/$1"
  "build-fuzz/fuzz/$1" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=4096 -artifact_prefix="fuzz-findings/$1-" \
    -print_final_stats=1 "$work/$1" "$2" >"fuzz-findings/$1.log" 2>&1
}

targets=(velmark_command_text_fuzzer fontloom_key_stream_fuzzer
  print_backend_job_fuzzer printer_app_text_conversion_fuzzer
  printer_app_raster_rows_fuzzer)
began=$SECONDS
echo "fuzz: ${targets[*]}, ${seconds}s each, side by side"
fuzz velmark_command_text_fuzzer velmark/fuzz/corpus & velmark=$!
fuzz fontloom_key_stream_fuzzer fontloom/fuzz/corpus & fontloom=$!
fuzz print_backend_job_fuzzer print_backend/fuzz/corpus & backend=$!
fuzz printer_app_text_conversion_fuzzer printer_app/fuzz/corpus & text=$!
fuzz printer_app_raster_rows_fuzzer printer_app/raster/fuzz/corpus & raster=$!

# How far each has come: the inputs it has run, by its log's last count.
progress() {
  local line="fuzz: $((SECONDS - began))s of ${seconds}s:" name runs
  for name in "${targets[@]}"; do
    runs=$(grep -ao '^#[0-9]*' "fuzz-findings/$name.log" 2>/dev/null |
      tail -n 1) || true
    line+=" ${name%_fuzzer} ${runs#\#} runs;"
  done
  echo "${line%;}"
}
running() {
  local pid
  for pid in "$velmark" "$fontloom" "$backend" "$text" "$raster"; do
    kill -0 "$pid" 2>/dev/null && return 0
  done
  return 1
}
while running; do
  # A look every 15 seconds, or sooner once all are done.
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
    running || break
    sleep 1
  done
  running && progress
done
status=0
for target in velmark_command_text_fuzzer:$velmark \
    fontloom_key_stream_fuzzer:$fontloom print_backend_job_fuzzer:$backend \
    printer_app_text_conversion_fuzzer:$text \
    printer_app_raster_rows_fuzzer:$raster; do
  name=${target%%:*}
  if wait "${target##*:}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "fuzz-findings/$name.log")
    echo "fuzz: $name: $runs runs in ${seconds}s, no finding"
  else
    status=1
    echo "fuzz: $name: FINDING"
    tail -n 60 "fuzz-findings/$name.log"
  fi
done
exit "$status"
