#!/usr/bin/env bash
# Installs a build into a temporary prefix and packages it with CPack, and
# checks that both hold exactly the two programs, their manual pages and
# velmark's bash completion, and that the installed programs run.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected="bin/fontloom
bin/velmark
share/bash-completion/completions/velmark
share/man/man1/fontloom.1
share/man/man1/velmark.1"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  echo "installed files differ:"; diff <(echo "$expected") <(echo "$installed")
  exit 1
fi

DEVICE_CON="$work/console" DEVICE_LPT1="$work/printer" \
  "$work/prefix/bin/velmark" pica
[ "$(wc -c <"$work/printer")" -eq 71 ] || { echo "velmark sent the wrong bytes"; exit 1; }
printf 'mab' | DEVICE_LPT1="$work/laser" "$work/prefix/bin/fontloom" >/dev/null
[ "$(wc -c <"$work/laser")" -eq 27 ] || { echo "fontloom sent the wrong bytes"; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/*.deb)
packaged=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $NF }' |
  sed 's|^\./usr/||' | LC_ALL=C sort)
if [ "$packaged" != "$expected" ]; then
  echo "packaged files differ:"; diff <(echo "$expected") <(echo "$packaged")
  exit 1
fi
[ "$(dpkg-deb -f "$package" Package)" = printer-setup-utilities ]
echo "installed and packaged: $(basename "$package")"
