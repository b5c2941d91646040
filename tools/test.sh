#!/usr/bin/env bash
# Builds everything and runs every test, in five stages, each said as it
# starts: a plain build with its tests (the manual-page lint and the
# install and package check among them); the binary tests three times
# more; the fuzz targets for a bounded time (tools/fuzz.sh, when clang is
# here), with their progress; a build under AddressSanitizer and
# UndefinedBehaviorSanitizer; every test again in it. The summary at the
# end names each test that was skipped, and why.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
started=$SECONDS
skips=$(mktemp)
trap 'rm -f "$skips"' EXIT

elapsed() {
  local seconds=$((SECONDS - started))
  printf '%dm%02ds' $((seconds / 60)) $((seconds % 60))
}
stage() {  # number, what it is
  echo
  echo "== test.sh, stage $1 of 5 (at $(elapsed)): $2"
}
# The tests a run of ctest skipped, with why, for the summary.
ctest_run() {  # label, build folder, ctest's options...
  local label=$1 folder=$2
  shift 2
  local results="$PWD/$folder/test-results.xml"
  rm -f "$results"
  local status=0
  ctest --test-dir "$folder" --output-on-failure -j "$jobs" \
    --output-junit "$results" "$@" || status=$?
  tools/skipped-tests.sh "$label" "$results" >>"$skips"
  return "$status"
}

# Three builds and five runs of the tests share the cores (some 40
# minutes of one core, measured on a fresh clone); the fuzzing and the
# longest tests' own waits do not.
fuzz_seconds=${FUZZ_SECONDS:-60}
minutes=$((1 + fuzz_seconds / 60 + 36 / jobs))
echo "test.sh: five stages on $jobs cores; about $minutes minutes in all here"

stage 1 "the build, warnings as errors, and every test (ctest -j $jobs)"
cmake -S . -B build -DWARNINGS_AS_ERRORS=ON
cmake --build build -j "$jobs"
ctest_run tests build

# The tests that run the programs (and the harness's own, with processes,
# terminals and sockets) three times more: what fails only now and then,
# when the machine is busy, should fail here rather than later.
stage 2 "the tests that run processes, three times more (ctest -L binary)"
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

stage 3 "the fuzz targets, ${fuzz_seconds} s each, side by side (tools/fuzz.sh)"
if has_libfuzzer; then
  FUZZ_SECONDS=$fuzz_seconds tools/fuzz.sh
elif [ -n "${CI:-}" ]; then
  echo "clang with libFuzzer is needed for the fuzz targets" >&2
  exit 1
else
  echo "fuzz: skipped, clang with libFuzzer is not installed"
  echo "  skipped (fuzz): every fuzz target: clang with libFuzzer is not" \
    "installed" >>"$skips"
fi

stage 4 "the build under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DWARNINGS_AS_ERRORS=ON \
  -DSANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug
cmake --build build-sanitize -j "$jobs"

stage 5 "every test again under the sanitizers (ctest -j $jobs)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest_run "sanitized tests" build-sanitize

echo
echo "== test.sh: every stage passed, in $(elapsed) on $jobs cores"
if [ -s "$skips" ]; then
  echo "skipped, each with why:"
  cat "$skips"
else
  echo "nothing was skipped"
fi
