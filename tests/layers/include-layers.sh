#!/usr/bin/env bash
# Every #include between the program's folders points down: a folder includes only folders on
# a lower floor, never one on its own floor or above.  The programs on top (service, tools,
# tests, benchmarks, fuzz targets, the Windows entry in core/entry) may include anything.
#   include-layers.sh SOURCE-ROOT
set -euo pipefail
root=${1:?usage: include-layers.sh SOURCE-ROOT}
cd "$root"

# Floor of each folder, lowest first.  A folder not listed here is a top program.
floor_of() {
  case $1 in
    text) echo 0 ;;
    platform) echo 1 ;;
    platform/http) echo 2 ;;
    platform/posix | platform/win32) echo 3 ;;
    core | data | grid | updater) echo 4 ;;
    plan) echo 5 ;;
    groupsend) echo 6 ;;
    mainwindow) echo 7 ;;
    core/entry) echo 8 ;;
    *) echo top ;;
  esac
}

# folder_of PATH: the folder that a source file or an include belongs to.
folder_of() {
  case $1 in
    platform/http/* | platform/posix/* | platform/win32/* | core/entry/*) echo "${1%%/*}/$(cut -d/ -f2 <<<"$1")" ;;
    */*) echo "${1%%/*}" ;;
    *) echo . ;;
  esac
}

upward=0
while IFS=: read -r file line include; do
  from=$(folder_of "$file")
  to=$(folder_of "$include")
  [[ $from == "$to" ]] && continue
  from_floor=$(floor_of "$from")
  [[ $from_floor == top ]] && continue
  to_floor=$(floor_of "$to")
  if [[ $to_floor == top || $to_floor -ge $from_floor ]]; then
    echo "$file:$line: $from (floor $from_floor) includes $include of $to (floor $to_floor)" >&2
    upward=$((upward + 1))
  fi
done < <(git ls-files -- '*.h' '*.cpp' '*.inc' '*.in' |
  xargs grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/[^"]+"' |
  sed -E 's/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1:\2:\3/')

if ((upward > 0)); then
  echo "FAIL: $upward include(s) point sideways or up" >&2
  exit 1
fi
echo "every include between the folders points down"
