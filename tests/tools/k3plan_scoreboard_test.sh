#!/usr/bin/env bash
# k3plan --scoreboard from the outside: the same table for draw lines and for the service's
# CSV export of the same draws, one row per planner and formula, and clear refusals.
set -u
k3plan=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

# expect_refusal NAME PATTERN ARGS...: exit status 2, nothing on standard output, PATTERN on standard error.
expect_refusal() {
  local name=$1 pattern=$2; shift 2
  "$k3plan" --scoreboard "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$?
  if [ $status -ne 2 ] || [ -s "$work/out" ] || ! grep -q -- "$pattern" "$work/err"; then
    fail "$name (status $status, stderr: $(cat "$work/err"))"
  else
    ok "$name"
  fi
}

# The sample history (newest first) as `k3drawd export` writes it: header, then oldest first.
{
  echo "prefix,issue,draw_time,dice1,dice2,dice3"
  tac "$sample" | awk -F'[|][+][|]' 'NF == 5 { split($4, d, ","); print $1 "," $2 "," $3 "," d[1] "," d[2] "," d[3] }'
} >"$work/export.csv"

for periods in 1 2 3; do
  "$k3plan" --scoreboard --periods "$periods" --draws "$sample" >"$work/lines-$periods" || fail "draw lines, $periods"
  "$k3plan" --scoreboard --periods "$periods" --draws "$work/export.csv" >"$work/csv-$periods" || fail "csv, $periods"
  cmp -s "$work/lines-$periods" "$work/csv-$periods" && ok "periods $periods: CSV and draw lines agree" ||
    fail "periods $periods: CSV and draw lines differ"
  rows=$(grep -c '计划  ' "$work/lines-$periods")
  [ "$rows" -eq 128 ] && ok "periods $periods: 128 rows" || fail "periods $periods: $rows rows"
  grep -q "共 122 期开奖，每个计划 $periods 期" "$work/lines-$periods" || fail "periods $periods: heading"
done
# A one-issue plan closes on every draw, a hit or not.
awk 'NR > 2 && $1 != "区间外" && $3 != 122 { bad = 1 } END { exit bad }' "$work/lines-1" &&
  ok "one-issue plans: one per draw" || fail "one-issue plans are not one per draw"
# The exact chances of the sum formulas over three issues, and of the single codes.
grep -q '^红马计划  和值大小 .* 87\.5% ' "$work/lines-3" && grep -q '^红马计划  独胆定2码 .* 94\.6% ' "$work/lines-3" &&
  ok "exact chances in the table" || fail "exact chances in the table"
"$k3plan" --scoreboard <"$sample" | cmp -s - "$work/lines-3" && ok "standard input, three issues by default" ||
  fail "standard input, three issues by default"
"$k3plan" --scoreboard --help | grep -q "usage: k3plan --scoreboard" && ok "help" || fail "help"

printf 'prefix,issue,draw_time,dice1,dice2,dice3\n20261211,041,2026-12-11 15:20:00,2,7,6\n' >"$work/bad.csv"
expect_refusal "CSV with a die of 7" "line 2" --draws "$work/bad.csv"
printf '20261211|+|041|+|2026-12-11 15:20:00|+|2,5,6\n' >"$work/short.txt"
expect_refusal "draw line with four fields" "line 1" --draws "$work/short.txt"
expect_refusal "plan length 4" "periods" --periods 4 --draws "$sample"
expect_refusal "unreadable file" "cannot read" --draws "$work/missing.txt"
expect_refusal "an option of the plan texts" "unknown argument" --formula 和值大小 --draws "$sample"
expect_refusal "missing value" "needs a value" --draws

exit $((failures > 0))
