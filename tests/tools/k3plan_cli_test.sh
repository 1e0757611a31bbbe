#!/usr/bin/env bash
# k3plan from the outside: exact plan texts for known histories, and clear refusals of bad input.
set -u
k3plan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # name, expected file, actual file
  if ! cmp -s "$2" "$3"; then
    echo "FAIL $1"; diff <(od -c "$2") <(od -c "$3") | head -20; failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

# expect_refusal NAME PATTERN ARGS...: exit status 2, nothing on standard output, PATTERN on standard error.
expect_refusal() {
  local name=$1 pattern=$2; shift 2
  "$k3plan" "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$?
  if [ $status -ne 2 ] || [ -s "$work/out" ] || ! grep -q -- "$pattern" "$work/err"; then
    echo "FAIL $name (status $status, stderr: $(cat "$work/err"))"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

cat >"$work/five.txt" <<'DRAWS'
20261211|+|045|+|2026-12-11 15:20:00|+|2,2,5|+|9
20261211|+|044|+|2026-12-11 15:10:00|+|1,4,6|+|11

20261211|+|043|+|2026-12-11 15:00:00|+|3,3,4|+|10
20261211|+|042|+|2026-12-11 14:50:00|+|2,5,6|+|13
20261211|+|041|+|2026-12-11 14:40:00|+|1,2,3|+|6
DRAWS

printf '%s\r\n' \
  '041-043期 红马计划和值大小【大】 <042期-2,5,6>→中' \
  '043-045期 红马计划和值大小【大】 <044期-1,4,6>→中' \
  '045-047期 红马计划和值大小【大】 等开' \
  '' '' \
  '041-043期 红马计划个位定3码 <042期-2,5,6>→中' \
  '043-045期 红马计划个位定3码 <043期-3,3,4>→中' \
  '044-046期 红马计划个位定3码 <044期-1,4,6>→中' \
  '045-047期 红马计划个位定3码 等开' \
  '' '' ' 02 03 04' '' '' >"$work/expected-two"
"$k3plan" --draws "$work/five.txt" --formula 和值大小 --formula 个位定3码 >"$work/actual-two"
check "plan texts of two formulas, in the order given" "$work/expected-two" "$work/actual-two"

printf '%s\r\n' \
  '044期 红马计划和值大小【大】 <044期-1,4,6>→中' \
  '045期 红马计划和值大小【大】 <045期-2,2,5>→无' \
  '046期 红马计划和值大小【小】 等开' '' '' >"$work/expected-one"
"$k3plan" --periods 1 --formula 和值大小 <"$work/five.txt" >"$work/actual-one"
check "plan length 1 from standard input" "$work/expected-one" "$work/actual-one"

# An empty history record (no numbers, value 0) is kept and changes nothing; CR LF lines read alike.
{ sed 's/$/\r/' "$work/five.txt"; printf '20261211|+|040|+||+||+|0\r\n'; } >"$work/with-empty.txt"
"$k3plan" --draws "$work/with-empty.txt" --formula 和值大小 --formula 个位定3码 >"$work/actual-empty"
check "empty history record ignored" "$work/expected-two" "$work/actual-empty"

"$k3plan" --draws "$work/five.txt" >"$work/all"
blocks=$(grep -c $'^\r$' "$work/all")
for name in 和值大小 和值单双 独胆定1码 独胆定2码 个位定2码 个位定3码 个位定4码 十位定2码 十位定3码 十位定4码 \
            百位定2码 百位定3码 百位定4码 三不同号通选 二不同号 二同号复选; do
  grep -q "红马计划$name" "$work/all" || { echo "FAIL default output lacks $name"; failures=$((failures + 1)); }
done
echo "ok   all sixteen formulas by default ($blocks empty lines)"

"$k3plan" --planner 超神计划 --draws "$work/five.txt" --formula 和值大小 >"$work/other"
if grep -q 超神计划和值大小 "$work/other" && ! grep -q 红马计划 "$work/other"; then echo "ok   another planner"; else
  echo "FAIL another planner"; failures=$((failures + 1)); fi

printf '20261211|+|045|+|t|+|2,2,5|+|9\n20261211|+|044|+|t|+|1,4,6\n' >"$work/short.txt"
expect_refusal "line with four fields" "line 2" --draws "$work/short.txt"
expect_refusal "unknown formula" "四不同号" --formula 四不同号 --draws "$work/five.txt"
expect_refusal "plan length 0" "periods" --periods 0 --draws "$work/five.txt"
expect_refusal "plan length 4" "periods" --periods 4 --draws "$work/five.txt"
expect_refusal "unreadable file" "cannot read" --draws "$work/missing.txt"
expect_refusal "unknown argument" "unknown argument" --plan 3
expect_refusal "missing value" "needs a value" --draws

# Impossible draws: each refused with its line number, nothing graded.  Lines 1 and 2 are good
# draws, line 3 is the case's (a good 043 comes after it, so an ignored bad line would show).
good_head='20261211|+|045|+|2026-12-11 15:20:00|+|2,2,5|+|9
20261211|+|044|+|2026-12-11 15:10:00|+|1,4,6|+|11'
good_tail='20261211|+|041|+|2026-12-11 14:40:00|+|1,2,3|+|6'
while IFS=';' read -r name line pattern; do
  printf '%s\n%s\n%s\n' "$good_head" "$line" "$good_tail" >"$work/bad.txt"
  expect_refusal "refuses $name" "line 3: .*$pattern" --draws "$work/bad.txt"
done <<'CASES'
a die 0;20261211|+|043|+|t|+|0,2,5|+|7;dice 1 to 6
a die 7;20261211|+|043|+|t|+|7,2,5|+|14;dice 1 to 6
a die 9;20261211|+|043|+|t|+|1,9,5|+|15;dice 1 to 6
two dice;20261211|+|043|+|t|+|2,5|+|7;three dice
four dice;20261211|+|043|+|t|+|2,5,1,1|+|9;three dice
a die of two digits;20261211|+|043|+|t|+|12,5,1|+|18;three dice
a value that is not the sum;20261211|+|043|+|t|+|2,5,6|+|14;not the sum of the dice, 13
a value that is not a number;20261211|+|043|+|t|+|2,5,6|+|13a;not the sum
a non-numeric issue;20261211|+|04a|+|t|+|2,5,6|+|13;issue '04a'
an issue of two digits;20261211|+|43|+|t|+|2,5,6|+|13;issue '43'
issue 000;20261211|+|000|+|t|+|2,5,6|+|13;issue '000'
issue 083;20261211|+|083|+|t|+|2,5,6|+|13;issue '083'
a prefix that is not a date;2026121x|+|043|+|t|+|2,5,6|+|13;prefix '2026121x'
a month 13;20261311|+|043|+|t|+|2,5,6|+|13;not a date
a duplicate issue;20261211|+|044|+|t|+|2,5,6|+|13;comes twice, first on line 2
a draw out of order;20261211|+|046|+|t|+|2,5,6|+|13;newer than the one on line 2
six fields;20261211|+|043|+|t|+|2,5,6|+|13|+|x;6 fields
CASES

# A long bad line is quoted with at most 80 of its characters.
long_time=$(printf '时%.0s' $(seq 200))
printf '20261211|+|045|+|%s|+|2,9,5|+|16\n' "$long_time" >"$work/long.txt"
expect_refusal "quotes a long line in part" "line 1" --draws "$work/long.txt"
quoted=$(sed -n 's/.*line 1: [^:]*: //p' "$work/err")
if [ "$(printf '%s' "${quoted%...}" | wc -m)" -eq 80 ] && [ "${quoted: -3}" = "..." ]; then echo "ok   80 characters of the line";
else echo "FAIL the quote of the long line: $quoted"; failures=$((failures + 1)); fi

expect_refusal "unknown planner, with the list" "红马计划 超神计划" --planner 无名计划 --draws "$work/five.txt"
: >"$work/empty.txt"
expect_refusal "an empty file" "no draws" --draws "$work/empty.txt"
printf '\r\n\n' >"$work/blank.txt"
expect_refusal "a file of blank lines" "no draws" --draws "$work/blank.txt"
printf '20261211|+|040|+||+||+|0\n' >"$work/only-empty.txt"
expect_refusal "only empty records" "no draws" --draws "$work/only-empty.txt"
expect_refusal "empty standard input" "no draws"

exit $((failures > 0))
