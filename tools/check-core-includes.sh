#!/usr/bin/env bash
# check-core-includes.sh FOLDER [SHARED...] -- SOURCE...
# A program's core includes its own headers, by bare name from FOLDER, and
# no shared header but those named (its command line and front end, which
# include the Unix front end, among them). Follows the core's own headers'
# includes too, and names each include that breaks the rule with the chain
# that reached it.
set -euo pipefail
folder=$1
shift
allowed=()
while [ "$1" != -- ]; do
  allowed+=("$1")
  shift
done
shift
failed=0
declare -A seen
check() {  # file, the chain that reached it
  local file=$1 chain=$2 included
  [ -n "${seen[$file]:-}" ] && return
  seen[$file]=1
  while IFS= read -r included; do
    if [[ $included == */* ]]; then
      local ok=0 shared
      for shared in "${allowed[@]}"; do
        [ "$included" = "$shared" ] && ok=1
      done
      if [ "$ok" = 0 ]; then
        echo "$chain -> $included: no header of the core"
        failed=1
      fi
    elif [ -f "$folder/$included" ]; then
      check "$folder/$included" "$chain -> $included"
    else
      echo "$chain -> $included: not in $folder"
      failed=1
    fi
  done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
}
for source in "$@"; do
  check "$folder/$source" "$source"
done
[ "$failed" = 0 ] && echo "the core includes its own headers$([ ${#allowed[@]} -gt 0 ] && echo " and ${allowed[*]}")"
exit "$failed"
