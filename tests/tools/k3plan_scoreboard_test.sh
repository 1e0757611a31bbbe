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
# A one-issue plan closes on every draw, a hit or not: 122 per planner, 976 for the eight together.
awk '/^区间外|^全部/ { next } $1 ~ /计划$/ && $3 != 122 { bad = 1 } $1 == "合计" && $3 != 976 { bad = 1 } END { exit bad }' \
  "$work/lines-1" && ok "one-issue plans: one per draw" || fail "one-issue plans are not one per draw"
# The pooled lines: one per formula, every planner's plans summed.
for periods in 1 2 3; do
  awk '$1 ~ /计划$/ { closed[$2] += $3; hits[$2] += $4 }
       $1 == "合计" { n++; if (closed[$2] != $3 || hits[$2] != $4) bad = 1 }
       END { exit bad || n != 16 }' "$work/lines-$periods" &&
    ok "periods $periods: 16 pooled lines, each the sum of its formula's rows" ||
    fail "periods $periods: pooled lines are not the sums of their rows"
done
# The order of the dice: the sample lists them as thrown; sorted ascending, as results are
# published, the position formulas' chances change while the sums' stay.
grep -q '^骰子顺序：122 期中有 [0-9]* 期不是从小到大排列，按开出的顺序计分' "$work/lines-3" &&
  ok "names the order as thrown" || fail "does not name the order as thrown: $(sed -n 2p "$work/lines-3")"
awk -F'[|][+][|]' -v OFS='|+|' 'NF == 5 { split($4, d, ",")
    for (i = 1; i < 3; i++) for (j = i + 1; j <= 3; j++) if (d[j] + 0 < d[i] + 0) { t = d[i]; d[i] = d[j]; d[j] = t }
    $4 = d[1] "," d[2] "," d[3] } { print }' \
  "$sample" >"$work/sorted.txt"
"$k3plan" --scoreboard --draws "$work/sorted.txt" >"$work/sorted-3" || fail "sorted history"
grep -q '^骰子顺序：全部 122 期开奖号码都从小到大排列（与官方公布的一样），理论概率按排序后的56种结果计算' "$work/sorted-3" &&
  ok "names the order as sorted ascending" || fail "does not name the sorted order: $(sed -n 2p "$work/sorted-3")"
grep -q '^合计  *二同号复选 .* 20\.6% ' "$work/sorted-3" && grep -q '^合计  *二同号复选 .* 14\.5% ' "$work/lines-3" &&
  grep -q '^红马计划  和值大小 .* 87\.5% ' "$work/sorted-3" && ok "chances of the sorted order" ||
  fail "chances of the sorted order"
# The exact chances of the sum formulas and of the positions over three issues; 独胆定2码's
# rows each have the chance of the plans their planner made, near the formula's 94.6%.
grep -q '^红马计划  和值大小 .* 87\.5% ' "$work/lines-3" && grep -q '^红马计划  个位定2码 .* 70\.4% ' "$work/lines-3" &&
  grep -q '^合计  *独胆定2码 .* 9[45]\.[0-9]% ' "$work/lines-3" && ok "exact chances in the table" ||
  fail "exact chances in the table"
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
