#!/usr/bin/env bash
# Times whole headless velmar runs of the longest case (1365 days, 1990/01/01 to
# 1993/09/26) that print all four reports: extremes, hourly heights, the plot at one-hour
# steps and 100 given times, the printer going to a file. Each run is measured by
# /usr/bin/time -v (wall time and peak memory); the median, the fastest and the slowest are
# printed, with the size of the printed output.
#   scripts/bench-whole-run.sh [RUNS]        (RUNS defaults to 11)
# The program is built (optimised) in build/ or $VELMAR_BUILD_DIR first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELMAR_BUILD_DIR:-$root/build}"
runs="${1:-11}"

VELMAR_BUILD_DIR="$build_dir" "$root/scripts/build" velmar >/dev/null
velmar="$build_dir/velmar/velmar"

work="$(mktemp -d -t velmar-whole-run-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# One tide station of six constituents, in the layout velcon writes.
record="\"BENCH HARBOUR---------------------------- 21$(printf '\370')18.4'N 157$(printf '\370')52.0'W--(BENCH.TID   )\""
printf '%s\r\n\032' "$record" >'STALIST.T&C'
{
  printf '   0.0       0.0    \r\n 1.500       0.0\r\n'
  printf ' 1.100     -40.0\r\n 0.400     -80.0\r\n 0.250    -120.0\r\n'
  printf ' 0.500    -160.0\r\n 0.020    -200.0\r\n 0.300    -240.0\r\n'
  for _ in $(seq 7 37); do printf ' 0.000       0.0\r\n'; done
  printf '%s\r\nENGLISH\r\n\032' "$record"
} >BENCH.TID

# The answers: start-up and notice keys, the station and dates, no factors, then each
# report with printing and the key that ends it, 100 given times, no other case.
{
  printf 'xx'
  printf 'BENCH.TID\n1990/01/01\n1993/09/26\nN\n'
  printf 'Y\nY\nx'          # highs and lows
  printf 'Y\nY\nx'          # hourly heights
  printf 'Y\nY\n1\nx'       # plot, one-hour steps
  printf 'Y\nY\n'           # given times
  for _ in $(seq 100); do printf '1991/06/15/12:30\n'; done
  printf 'Q\nN\n'
} >answers.txt

walls=()
peak_kb=0
for i in $(seq "$runs"); do
  rm -f printed.prn
  # The wall time is taken around the run in nanoseconds (time -v shows hundredths only).
  start_ns="$(date +%s%N)"
  if ! /usr/bin/time -v -o time.txt "$velmar" --printer printed.prn <answers.txt >screen.txt 2>err.txt; then
    echo "run $i did not end normally:" >&2
    cat err.txt time.txt >&2
    exit 1
  fi
  end_ns="$(date +%s%N)"
  walls+=("$(awk -v a="$start_ns" -v b="$end_ns" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')")
  kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)"
  [ "$kb" -gt "$peak_kb" ] && peak_kb="$kb"
done

sorted="$(printf '%s\n' "${walls[@]}" | sort -g)"
median="$(echo "$sorted" | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }')"
fastest="$(echo "$sorted" | head -n 1)"
slowest="$(echo "$sorted" | tail -n 1)"
echo "whole headless run, 1365 days, all four reports printed ($runs runs)"
echo "  wall time median ${median} s, fastest ${fastest} s, slowest ${slowest} s"
echo "  peak memory ${peak_kb} kB"
echo "  printed output $(stat -c %s printed.prn) bytes"
