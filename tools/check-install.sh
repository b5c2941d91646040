#!/usr/bin/env bash
# Installs a build into a temporary prefix, stripped, as the README does, and
# packages it with CPack, and checks that both hold exactly the two programs,
# their gzipped manual pages, their bash completions, the copyright file
# and the changelog; that the installed programs run; and that lintian finds
# no error, warning or hardening fault in the package. Without lintian the
# rest is checked and the test is skipped (77), but in CI it fails.
# The print server's backends are installed too, root's alone. The printer
# application is a package of its own: its executable, manual page,
# systemd unit, copyright file and changelog, and it alone needs libpappl.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
package_name=printer-setup-utilities
doc=share/doc/$package_name

expected="bin/fontloom
bin/velmark
lib/cups/backend/fontloom
lib/cups/backend/velmark
share/bash-completion/completions/fontloom
share/bash-completion/completions/velmark
$doc/changelog.gz
$doc/copyright
share/lintian/overrides/$package_name
share/man/man1/fontloom.1.gz
share/man/man1/velmark.1.gz"
app_package=printer-setup-app
app_expected="bin/printer-setup-app
lib/systemd/system/printer-setup-app.service
share/doc/$app_package/changelog.gz
share/doc/$app_package/copyright
share/man/man1/printer-setup-app.1.gz"

cmake --install "$build" --strip --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
all_expected=$(printf '%s\n%s\n' "$expected" "$app_expected" | LC_ALL=C sort)
if [ "$installed" != "$all_expected" ]; then
  echo "installed files differ:"; diff <(echo "$all_expected") <(echo "$installed")
  exit 1
fi
if [ "$("$work/prefix/bin/printer-setup-app" --version)" != \
    "printer-setup-app $(sed -n 's/.*kProjectVersion\[\] = "\(.*\)";/\1/p' \
      "$build/project_version/include/project_version.h")" ]; then
  echo "the installed printer-setup-app does not give its version"
  exit 1
fi
if ! zcat "$work/prefix/share/man/man1/printer-setup-app.1.gz" |
    cmp -s - "$source/printer_app/doc/printer-setup-app.1"; then
  echo "printer-setup-app.1.gz is not printer_app/doc/printer-setup-app.1"
  exit 1
fi
if ! grep -qxF "ExecStart=$work/prefix/bin/printer-setup-app server -o listen-hostname=* -o server-port=8000 -o auth-service=printer-setup-app -o admin-group=lpadmin -o log-file=- -o log-level=warn" \
    "$work/prefix/lib/systemd/system/printer-setup-app.service"; then
  echo "the unit does not start the installed printer-setup-app"
  exit 1
fi

for program in velmark fontloom; do
  # The programs need the C library alone; their backends libcups too.
  needed=$(readelf -dW "$work/prefix/bin/$program" |
    sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  if [ "$needed" != "libc.so.6 " ]; then
    echo "$program needs more than the C library: $needed"
    exit 1
  fi
  backend="$work/prefix/lib/cups/backend/$program"
  if [ "$(stat -c %a "$backend")" != 700 ]; then
    echo "the backend $program is not installed root's alone (0700)"
    exit 1
  fi
  case $program in
    velmark) what="a dot-matrix printer's modes" ;;
    fontloom) what="a LaserJet's PCL settings" ;;
  esac
  if [ "$("$backend")" != \
    "network $program \"Unknown\" \"$program: $what ahead of every job\"" ]; then
    echo "the backend $program does not give its device line"
    exit 1
  fi
  sections=$(readelf -SW "$work/prefix/bin/$program")
  if grep -qE '\.(symtab|debug_[a-z]+) ' <<<"$sections"; then
    echo "$program is installed with its symbols or debug information"
    exit 1
  fi
  if ! zcat "$work/prefix/share/man/man1/$program.1.gz" |
      cmp -s - "$source/$program/doc/$program.1"; then
    echo "$program.1.gz is not the manual page $program/doc/$program.1"
    exit 1
  fi
done
if ! grep -qF 'Permission is hereby granted' "$work/prefix/$doc/copyright"; then
  echo "the copyright file does not hold the license's terms"
  exit 1
fi

env -u VELMARK_EMULATION DEVICE_CON="$work/console" DEVICE_LPT1="$work/printer" \
  "$work/prefix/bin/velmark" pica
[ "$(wc -c <"$work/printer")" -eq 71 ] || { echo "velmark sent the wrong bytes"; exit 1; }
printf 'mab' | DEVICE_LPT1="$work/laser" "$work/prefix/bin/fontloom" >/dev/null
[ "$(wc -c <"$work/laser")" -eq 27 ] || { echo "fontloom sent the wrong bytes"; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/"$package_name"_*.deb)
app_deb=$(ls "$work"/"$app_package"_*.deb)
# A package holds exactly these files, under /usr, and has this name.
check_package() {  # deb name expected-files
  local packaged
  packaged=$(dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $NF }' |
    sed 's|^\./usr/||' | LC_ALL=C sort)
  if [ "$packaged" != "$3" ]; then
    echo "packaged files of $2 differ:"
    diff <(echo "$3") <(echo "$packaged")
    exit 1
  fi
  [ "$(dpkg-deb -f "$1" Package)" = "$2" ]
}
check_package "$app_deb" "$app_package" "$app_expected"
if ! dpkg-deb -f "$app_deb" Depends | grep -qE '(^|, )libpappl1 '; then
  echo "the printer application's package does not depend on libpappl:" \
    "$(dpkg-deb -f "$app_deb" Depends)"
  exit 1
fi
check_package "$package" "$package_name" "$expected"
version=$(sed -n 's/.*kProjectVersion\[\] = "\(.*\)";/\1/p' \
  "$build/project_version/include/project_version.h")
if [ "$(dpkg-deb -f "$package" Version)" != "$version" ]; then
  echo "the package's version is not the project's, $version"
  exit 1
fi
# The C library, and libcups for the backends.
if ! dpkg-deb -f "$package" Depends |
    grep -qE '^(libc6 \(>= [0-9.]*\), libcups2 \(>= [0-9.~a-z]*\)|libcups2 \(>= [0-9.~a-z]*\), libc6 \(>= [0-9.]*\))$'; then
  echo "the package should depend on the C library and libcups alone:" \
    "$(dpkg-deb -f "$package" Depends)"
  exit 1
fi
# The completions want bash's own.
if [ "$(dpkg-deb -f "$package" Recommends)" != bash-completion ]; then
  echo "the package should recommend bash-completion:" \
    "$(dpkg-deb -f "$package" Recommends)"
  exit 1
fi
if ! dpkg-deb -f "$package" Description |
    grep -qF 'need nothing but the C library; their print server'; then
  echo "the package's description does not say what the programs need"
  exit 1
fi
# Root's alone, where the server looks for its backends.
listing=$(dpkg-deb -c "$package")
for program in velmark fontloom; do
  if ! grep -qE "^-rwx------ root/root .* \./usr/lib/cups/backend/$program\$" \
      <<<"$listing"; then
    echo "the package's backend $program is not root's alone (0700):"
    grep "backend/$program" <<<"$listing"
    exit 1
  fi
done
echo "installed and packaged: $(basename "$package") $(basename "$app_deb")"

if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (apt-get install lintian)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
# -I adds the informational tags, where lintian reports missing hardening.
for deb in "$package" "$app_deb"; do
  status=0
  hints=$(lintian -I --fail-on error,warning "$deb" 2>"$work/lintian.err") ||
    status=$?
  [ -z "$hints" ] || echo "$hints"
  if [ "$status" != 0 ]; then
    grep -v 'running with root privileges' "$work/lintian.err" || true
    echo "lintian failed on $(basename "$deb") (status $status)"
    exit 1
  fi
  if grep -q 'hardening-' <<<"$hints"; then
    echo "lintian finds $(basename "$deb") not hardened"
    exit 1
  fi
done
echo "lintian: no error, warning or hardening tag"
