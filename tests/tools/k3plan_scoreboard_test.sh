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

# The order of the draws: draw lines newest first, the CSV oldest first as `k3drawd export`
# writes it.  Any other order is refused at the first line out of place, nothing graded.
swap() { awk -v a="$2" 'NR == a { held = $0; next } { print } NR == a + 1 { print held }' "$1"; }
tac "$sample" >"$work/lines-oldest-first.txt"
swap "$sample" 10 >"$work/lines-swapped.txt"
{ echo "prefix,issue,draw_time,dice1,dice2,dice3"; tail -n +2 "$work/export.csv" | tac; } >"$work/csv-newest-first.csv"
swap "$work/export.csv" 11 >"$work/csv-swapped.csv"
swap "$work/export.csv" 122 >"$work/csv-last-swapped.csv"
while IFS=';' read -r name file expected; do
  if [ "$expected" = graded ]; then
    "$k3plan" --scoreboard --draws "$file" >"$work/out" 2>"$work/err"
    status=$?
    [ $status -eq 0 ] && [ "$(grep -c '计划  ' "$work/out")" -eq 128 ] && grep -q '共 122 期开奖' "$work/out" &&
      ok "order: $name" || fail "order: $name (status $status, stderr: $(cat "$work/err"))"
  else
    expect_refusal "order: $name" "$expected" --draws "$file"
  fi
done <<CASES
draw lines, newest first;$sample;graded
draw lines, oldest first;$work/lines-oldest-first.txt;line 2: the draw is newer than the one on line 1
draw lines, one pair swapped;$work/lines-swapped.txt;line 11: the draw is newer than the one on line 10
CSV, oldest first;$work/export.csv;graded
CSV, newest first;$work/csv-newest-first.csv;line 3: .*older than .* on line 2
CSV, one pair swapped;$work/csv-swapped.csv;line 12: .*older than .* on line 11
CSV, the last two swapped;$work/csv-last-swapped.csv;line 123: .*older than .* on line 122
CASES

printf 'prefix,issue,draw_time,dice1,dice2,dice3\n20261211,041,2026-12-11 15:20:00,2,7,6\n' >"$work/bad.csv"
expect_refusal "CSV with a die of 7" "line 2" --draws "$work/bad.csv"
printf '20261211|+|041|+|2026-12-11 15:20:00|+|2,5,6\n' >"$work/short.txt"
expect_refusal "draw line with four fields" "line 1" --draws "$work/short.txt"
expect_refusal "plan length 4" "periods" --periods 4 --draws "$sample"
expect_refusal "unreadable file" "cannot read" --draws "$work/missing.txt"
expect_refusal "an option of the plan texts" "unknown argument" --formula 和值大小 --draws "$sample"
expect_refusal "missing value" "needs a value" --draws

exit $((failures > 0))
