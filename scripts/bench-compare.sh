#!/usr/bin/env bash
# Times two velmar programs side by side on the longest case (1365 days, 1990/01/01 to
# 1993/09/26) at the example Seattle station (made by velimport), runs of the two alternating
# so that both see the same machine load: the whole run printing highs and lows and hourly
# heights, the whole run printing all four reports, and each report alone. For every case it
# prints the median wall time of each program, their ratio, the peak memory (maximum
# resident set, /usr/bin/time) and whether the two printed byte-identical output.
#   scripts/bench-compare.sh OLD_VELMAR NEW_VELMAR [RUNS]     (RUNS defaults to 11)
# For example, today's program against an earlier commit built in a scratch worktree:
#   git worktree add ../velmar-old COMMIT && cmake -S ../velmar-old -B ../velmar-old/build \
#     && cmake --build ../velmar-old/build --target velmar
#   scripts/bench-compare.sh ../velmar-old/build/velmar/velmar build/velmar/velmar 21
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_VELMAR NEW_VELMAR [RUNS]" >&2
  exit 2
fi
old="$(realpath "$1")"
new="$(realpath "$2")"
runs="${3:-11}"

work="$(mktemp -d -t velmar-compare-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/stations/SEATTLE.TID" .
grep -a 'SEATTLE.TID' "$root/stations/STALIST.T&C" >'STALIST.T&C'
printf '\032' >>'STALIST.T&C'

# Answers: start-up and notice keys, the station and dates, no factors, then the reports
# (each answer pair: compute, print; a report ends with a key), no other case.
start() { printf 'xx'; printf 'SEATTLE.TID\n1990/01/01\n1993/09/26\nN\n'; }
extremes() { printf 'Y\nY\nx'; }
hourly() { printf 'Y\nY\nx'; }
plot() { printf 'Y\nY\n1\nx'; }
given() {
  printf 'Y\nY\n'
  for i in $(seq 0 999); do
    printf '1991/%02d/%02d/%02d:%02d\n' $((1 + i % 12)) $((1 + i % 28)) $((i % 24)) $((i % 60))
  done
  printf 'Q\n'
}
skip() { printf 'N\n'; }
{ start; extremes; hourly; skip; skip; skip; } >extremes_hourly.txt
{ start; extremes; hourly; plot; given; skip; } >all_four.txt
{ start; extremes; skip; skip; skip; skip; } >extremes.txt
{ start; skip; hourly; skip; skip; skip; } >hourly.txt
{ start; skip; skip; plot; skip; skip; } >plot.txt
{ start; skip; skip; skip; given; skip; } >given.txt

median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# One run: wall seconds (taken around it in nanoseconds) and peak kB, printing to $3.
run_once() {
  local program="$1" answers="$2" printed="$3"
  rm -f "$printed"
  local start_ns end_ns
  start_ns="$(date +%s%N)"
  /usr/bin/time -f '%M' -o mem.txt "$program" --printer "$printed" <"$answers" >/dev/null 2>err.txt ||
    { echo "$program did not end normally on $answers:" >&2; cat err.txt >&2; exit 1; }
  end_ns="$(date +%s%N)"
  echo "$(awk -v a="$start_ns" -v b="$end_ns" 'BEGIN { printf "%.4f", (b - a) / 1e9 }') $(cat mem.txt)"
}

printf '%-34s %10s %10s %7s %9s %9s  %s\n' "case ($runs runs each, alternating)" "old s" "new s" \
  "ratio" "old kB" "new kB" "printed"
for case in extremes_hourly all_four extremes hourly plot given; do
  : >old.times
  : >new.times
  old_kb=0
  new_kb=0
  for _ in $(seq "$runs"); do
    read -r t kb < <(run_once "$old" "$case.txt" old.prn)
    echo "$t" >>old.times
    [ "$kb" -gt "$old_kb" ] && old_kb="$kb"
    read -r t kb < <(run_once "$new" "$case.txt" new.prn)
    echo "$t" >>new.times
    [ "$kb" -gt "$new_kb" ] && new_kb="$kb"
  done
  old_median="$(median <old.times)"
  new_median="$(median <new.times)"
  same="$(cmp -s old.prn new.prn && echo "identical, $(stat -c %s new.prn) bytes" || echo DIFFERENT)"
  printf '%-34s %10s %10s %7s %9s %9s  %s\n' "$case" "$old_median" "$new_median" \
    "$(awk -v a="$old_median" -v b="$new_median" 'BEGIN { printf "%.2f", a / b }')" \
    "$old_kb" "$new_kb" "$same"
done
