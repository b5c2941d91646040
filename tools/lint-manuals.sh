#!/usr/bin/env bash
# mandoc -T lint over the manual pages. Every message fails, but that a
# page named in SEE ALSO is not installed on this machine.
set -uo pipefail
if ! command -v mandoc >/dev/null; then
  echo "mandoc is not installed (apt-get install mandoc)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
messages=$(mandoc -T lint "$@" 2>&1 | grep -v ': STYLE: referenced manual not found: ')
if [ -n "$messages" ]; then
  echo "$messages"
  exit 1
fi
echo "lint clean: $*"
