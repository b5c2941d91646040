#!/usr/bin/env bash
# skipped-tests.sh LABEL JUNIT_FILE
# Each test that CTest's JUnit file (ctest --output-junit) says did not
# run, on a line of its own with why: the reason a GoogleTest skip gave
# (the line after "Skipped"), or else the last line the test wrote.
set -euo pipefail
label=$1
[ -f "$2" ] || exit 0
awk -v label="$label" '
  function text(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
    return s
  }
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    skipped = $0 ~ /status="notrun"/ || $0 ~ /status="disabled"/
    in_out = 0; reason = ""; last = ""; next_is_reason = 0
  }
  /<system-out>/ { in_out = 1; sub(/.*<system-out>/, "") }
  in_out {
    line = $0; done = sub(/<\/system-out>.*/, "", line)
    line = text(line)
    if (next_is_reason && reason == "") reason = line
    next_is_reason = line ~ /: Skipped$/
    if (line != "") last = line
    if (done) in_out = 0
  }
  /<\/testcase>/ {
    if (skipped) {
      if (reason == "") reason = last
      if (reason == "") reason = "no reason given"
      print "  skipped (" label "): " text(name) ": " reason
    }
  }
' "$2"
