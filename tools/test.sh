#!/usr/bin/env bash
# Builds everything and runs every test: a plain build with its tests, the
# manual-page lint and the install and package check, then the binary
# tests three times more; the fuzz targets for a bounded time
# (tools/fuzz.sh, when clang is here); then every test again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DWARNINGS_AS_ERRORS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The tests that run the programs (and the harness's own, with processes,
# terminals and sockets) three times more: what fails only now and then,
# when the machine is busy, should fail here rather than later.
ctest --test-dir build --output-on-failure -j "$jobs" -L binary \
  --repeat until-fail:3

# libFuzzer is there when clang can link a fuzz target with it, wherever
# this clang keeps its runtime libraries and whatever the architecture.
has_libfuzzer() {
  command -v clang++ >/dev/null || return 1
  local probe
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -fsanitize=fuzzer,address,undefined -x c++ - -o "$probe/probe" 2>/dev/null
  local status=$?
  rm -rf "$probe"
  return "$status"
}

if has_libfuzzer; then
  tools/fuzz.sh
elif [ -n "${CI:-}" ]; then
  echo "clang with libFuzzer is needed for the fuzz targets" >&2
  exit 1
else
  echo "fuzz: skipped, clang with libFuzzer is not installed"
fi

cmake -S . -B build-sanitize -DWARNINGS_AS_ERRORS=ON \
  -DSANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
