#!/usr/bin/env bash
# Every #include between the program's folders points down: a folder includes only folders on
# a lower floor, never one on its own floor or above.  The programs on top (service, tools,
# tests, benchmarks, fuzz targets, the composition root and Windows entry in app/) may include anything.
#   include-layers.sh SOURCE-ROOT
set -euo pipefail
root=${1:?usage: include-layers.sh SOURCE-ROOT}
cd "$root"

git ls-files -- '*.h' '*.cpp' '*.inc' '*.in' |
  xargs grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/[^"]+"' |
  sed -E 's/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1:\2:\3/' |
  awk -F: '
    BEGIN {
      # Floor of each folder, lowest first.  A folder not listed here is a program on top.
      floor["text"] = 0
      floor["platform"] = 1
      floor["platform/http"] = 2
      floor["platform/posix"] = 3; floor["platform/win32"] = 3
      floor["settings"] = 4; floor["data"] = 4; floor["grid"] = 4; floor["updater"] = 4
      floor["plan"] = 5
      floor["groupsend"] = 6
      floor["mainwindow"] = 7
      floor["app"] = 8
    }
    # The folder a source file or an include belongs to.
    function folder(path,   parts) {
      split(path, parts, "/")
      if ((parts[1] == "platform" && parts[2] ~ /^(http|posix|win32)$/))
        return parts[1] "/" parts[2]
      return parts[1]
    }
    {
      from = folder($1); to = folder($3)
      if (from == to || !(from in floor)) next
      if (!(to in floor) || floor[to] >= floor[from]) {
        printf "%s:%s: %s (floor %d) includes %s of %s (floor %s)\n", $1, $2, from, floor[from], $3, to,
               (to in floor) ? floor[to] : "top" > "/dev/stderr"
        upward++
      }
    }
    END {
      if (upward > 0) { printf "FAIL: %d include(s) point sideways or up\n", upward > "/dev/stderr"; exit 1 }
      print "every include between the folders points down"
    }'
