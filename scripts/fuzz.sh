#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) in
# build/fuzz and runs them.
#   fuzz.sh [SECONDS]                    each target briefly (default 10 s), as the test command does
#   fuzz.sh --long SECONDS [TARGET...]   each (or each named) target for SECONDS or 10 million
#                                        inputs, whichever comes first
#   fuzz.sh --coverage TARGET [FILE...]  no fuzzing: replays the target's seeds and kept inputs and
#                                        prints the edges covered in each function of the source
#                                        files whose names contain a FILE (every file when none)
# Each target starts from its seeds in fuzz/seeds/<target> and keeps what it finds in
# build/fuzz/corpus/<target>; fuzz/dict/ holds the dictionaries.  One line per target with its
# runs, runs per second and coverage goes to the output and to build/fuzz/fuzz-report.txt (brief
# runs, written anew) or build/fuzz/fuzz-long-report.txt (long runs, added to).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

long=0
coverage=0
if [[ ${1:-} == --coverage ]]; then
  coverage=1
  shift
  [[ $# -ge 1 ]] || { echo "usage: fuzz.sh --coverage TARGET [FILE...]" >&2; exit 2; }
  coverage_target=$1
  shift
  coverage_files=("$@")
  set -- 0 "$coverage_target"
elif [[ ${1:-} == --long ]]; then
  long=1
  shift
  [[ ${1:-} =~ ^[0-9]+$ ]] || { echo "usage: fuzz.sh --long SECONDS [TARGET...]" >&2; exit 2; }
fi
seconds=${1:-10}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: fuzz.sh [SECONDS] | --long SECONDS [TARGET...]" >&2; exit 2; }
shift || true
max_runs=10000000

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DK3_BUILD_FUZZERS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The fuzz programs, by their outputs in build/fuzz/fuzz/ (other ninja targets end in _fuzz too).
mapfile -t all < <(ninja -C build/fuzz -t targets all | sed -n 's|^fuzz/\([a-z_]*_fuzz\): .*|\1|p' | sort -u)
if [[ ${#all[@]} -eq 0 ]]; then
  echo "fuzz: no fuzz targets" >&2
  exit 1
fi
targets=("${all[@]}")
if [[ $# -gt 0 ]]; then
  targets=("$@")
  for target in "${targets[@]}"; do
    printf '%s\n' "${all[@]}" | grep -qx "$target" || { echo "fuzz: no target $target" >&2; exit 2; }
  done
fi
ninja -C build/fuzz "${targets[@]}"

# The protocol's tokens serve every target that reads the service's or the client's bytes.
dictionary_of() {
  case $1 in
    service_request_fuzz | client_reply_fuzz | http_request_fuzz | http_reply_fuzz | envelope_fuzz | json_reply_fuzz | draw_formats_fuzz)
      echo fuzz/dict/protocol.dict ;;
    *) [[ -f fuzz/dict/${1%_fuzz}.dict ]] && echo "fuzz/dict/${1%_fuzz}.dict" ;;
  esac
  return 0
}

if [[ $coverage -eq 1 ]]; then
  dirs=()
  for dir in "build/fuzz/corpus/$coverage_target" "fuzz/seeds/$coverage_target"; do
    [[ -d $dir ]] && dirs+=("$dir")
  done
  ASAN_OPTIONS=detect_leaks=0 build/fuzz/fuzz/"$coverage_target" -runs=0 -print_coverage=1 "${dirs[@]}" \
    >"build/fuzz/$coverage_target.coverage" 2>&1 || { tail -20 "build/fuzz/$coverage_target.coverage" >&2; exit 1; }
  # "COVERED_FUNC: hits: H edges: C/T NAME(ARGS) FILE:LINE", and UNCOVERED_FUNC alike.
  sed -n 's/^ *\(UN\)\{0,1\}COVERED_FUNC: hits: [0-9]* edges: \([0-9]*\)\/\([0-9]*\) \(.*\) \([^ ]*\):[0-9]*$/\2 \3 \5 \4/p' \
    "build/fuzz/$coverage_target.coverage" | sed 's/(anonymous namespace):://g; s/(.*//; s/\[abi:cxx11\]//g' |
    awk -v files="${coverage_files[*]}" '
      BEGIN { n = split(files, wanted, " ") }
      { keep = n == 0; for (i = 1; i <= n; i++) if (index($3, wanted[i])) keep = 1 }
      keep { sub(/.*\//, "", $3); printf "%5d/%-5d %s %s\n", $1, $2, $3, $4; c += $1; t += $2 }
      END { printf "%5d/%-5d edges in all\n", c, t }'
  exit 0
fi

if [[ $long -eq 1 ]]; then
  report=build/fuzz/fuzz-long-report.txt
else
  report=build/fuzz/fuzz-report.txt
  : >"$report"
fi
# Undefined behaviour stops the run as a crash would, instead of a line in the log.  A small
# quarantine still catches a use after a recent free, and keeps each run near 100 MB instead
# of 0.5 GB and at up to twice the speed.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
status=0
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  artifacts=build/fuzz/artifacts/$target
  seeds=fuzz/seeds/$target
  log=build/fuzz/$target.log
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=25 -artifact_prefix="$artifacts/")
  [[ $long -eq 1 ]] && options+=(-runs="$max_runs")
  dictionary=$(dictionary_of "$target")
  [[ -n $dictionary ]] && options+=(-dict="$dictionary")
  dirs=("$corpus")
  [[ -d $seeds ]] && dirs+=("$seeds")
  echo "=== fuzz: $target for ${seconds}s$([[ $long -eq 1 ]] && echo " or $max_runs inputs")"
  # A crashing input is kept under build/fuzz, not in the source tree.
  if ! build/fuzz/fuzz/"$target" "${options[@]}" "${dirs[@]}" >"$log" 2>&1; then
    echo "fuzz: $target failed (inputs in $artifacts); the end of its log:" >&2
    tail -40 "$log" >&2
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  line="$(date -u +%FT%TZ) $target: ${runs:-?} runs, ${speed:-?} runs/s, ${coverage:-cov: ? ft: ?}, peak ${rss:-?} MB"
  echo "$line"
  echo "$line" >>"$report"
done
exit $status
