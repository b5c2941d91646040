#!/usr/bin/env bash
# mandoc -T lint over the manual pages. Every message about the pages
# fails. Two kinds are about this machine rather than the pages, and are
# passed over: that a page named in SEE ALSO is not installed here, and
# that the machine's mandoc.db is older than a page some package installed
# (cups-client's lp(1), for one).
set -uo pipefail
if ! command -v mandoc >/dev/null; then
  echo "mandoc is not installed (apt-get install mandoc)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
messages=$(mandoc -T lint "$@" 2>&1 |
  grep -v -e ': STYLE: referenced manual not found: ' \
    -e '^mandoc: outdated mandoc\.db ')
if [ -n "$messages" ]; then
  echo "$messages"
  exit 1
fi
echo "lint clean: $*"
