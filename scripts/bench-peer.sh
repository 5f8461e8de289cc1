#!/usr/bin/env bash
# Times veltide side by side with XTide's tide (a peer, when present) on the same work, the
# two programs alternating so that both see the same machine load, and prints for each task
# the median wall time of each and the median of the pairs' ratios (veltide / tide: below 1
# veltide is faster). Every prediction uses every constituent of the station (veltide's
# default method; tide always does).
#   scripts/bench-peer.sh [PAIRS] [TIDE]     (PAIRS defaults to 21; TIDE to the peer build
#                                             beside the checkout, ../shared/peers/xtide/tide)
#   BENCH_ONLY=REGEX scripts/bench-peer.sh   runs only the tasks whose names match REGEX
#                                             (grep -E), such as BENCH_ONLY='highs and lows, S'
# The tasks: a year of one-minute values at Seattle as CSV (against tide's raw values and
# against its CSV of values), a year and 100 years of highs and lows, 100 stations of the
# peer's list a month of highs and lows each (one process each), and one day of highs and
# lows of a station named from the database.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pairs="${1:-21}"
tide="${2:-$root/../shared/peers/xtide/tide}"
harmonics="${HFILE_PATH:-/usr/share/xtide/harmonics-dwf-20191229-free.tcd}"
stations_tsv="$root/../shared/peers/xtide-outputs/stations.tsv"
if [ ! -x "$tide" ]; then
  echo "no XTide tide at $tide: nothing to compare with" >&2
  exit 0
fi
"$root/scripts/build" veltide >/dev/null
veltide="${VELMAR_BUILD_DIR:-$root/build}/tools/veltide/veltide"

work="$(mktemp -d -t velmar-bench-peer-XXXXXX)"
trap 'rm -rf "$work"' EXIT
touch "$work/.disableXTidedisclaimer"  # tide prints its disclaimer first otherwise
export HFILE_PATH="$harmonics" HOME="$work"
cd "$work"

seattle="Seattle, Puget Sound, Washington"
# The 100 stations: record numbers for veltide, names for tide.
if [ -f "$stations_tsv" ]; then
  tail -n +2 "$stations_tsv" | cut -f1 >records.txt
  tail -n +2 "$stations_tsv" | cut -f3 >names.txt
fi
cat >veltide_batch.sh <<SCRIPT
#!/bin/sh
while read -r record; do "$veltide" --from 2027-02-01 --days 28 "#\$record" >/dev/null 2>&1; done <records.txt
SCRIPT
cat >tide_batch.sh <<SCRIPT
#!/bin/sh
while IFS= read -r name; do "$tide" -l "\$name" -b "2027-02-01 00:00" -e "2027-03-01 00:00" -m p -em pSsMm >/dev/null 2>&1; done <names.txt
SCRIPT
chmod +x veltide_batch.sh tide_batch.sh

# Wall seconds of one run of a command (its output thrown away).
seconds() {
  local start end
  start="$(date +%s%N)"
  "$@" >/dev/null 2>&1 || true
  end="$(date +%s%N)"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'
}
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

printf '%-58s %9s %9s %8s\n' "task ($pairs alternating pairs)" "veltide s" "tide s" "ratio"
# task NAME -- VELTIDE ARGS... -- TIDE ARGS...
task() {
  local name="$1"
  if [ -n "${BENCH_ONLY:-}" ] && ! grep -qE -- "$BENCH_ONLY" <<<"$name"; then return 0; fi
  shift 2
  local a=() b=()
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  : >a.times
  : >b.times
  : >ratios
  for _ in $(seq "$pairs"); do
    ta="$(seconds "${a[@]}")"
    tb="$(seconds "${b[@]}")"
    echo "$ta" >>a.times
    echo "$tb" >>b.times
    awk -v a="$ta" -v b="$tb" 'BEGIN { if (b > 0) printf "%.4f\n", a / b }' >>ratios
  done
  printf '%-58s %9s %9s %8s\n' "$name" "$(median <a.times)" "$(median <b.times)" "$(median <ratios)"
}

task "a year of one-minute values, Seattle, CSV / tide -m r" -- \
  "$veltide" --from 2027-01-01 --days 365 --step 1m --format csv "#787" -- \
  "$tide" -l "$seattle" -b "2027-01-01 00:00" -e "2028-01-01 00:00" -m r -s 00:01
task "the same / tide -f c -m m" -- \
  "$veltide" --from 2027-01-01 --days 365 --step 1m --format csv "#787" -- \
  "$tide" -l "$seattle" -b "2027-01-01 00:00" -e "2028-01-01 00:00" -f c -m m -s 00:01
task "a year of highs and lows, Seattle" -- \
  "$veltide" --from 2027-01-01 --days 365 "#787" -- \
  "$tide" -l "$seattle" -b "2027-01-01 00:00" -e "2028-01-01 00:00" -m p -em pSsMm
task "100 years of highs and lows, Seattle" -- \
  "$veltide" --from 2000-01-01 --days 36525 "#787" -- \
  "$tide" -l "$seattle" -b "2000-01-01 00:00" -e "2100-01-01 00:00" -m p -em pSsMm
if [ -f records.txt ]; then
  task "100 stations, a month of highs and lows each" -- ./veltide_batch.sh -- ./tide_batch.sh
fi
task "one day of highs and lows, named from the database" -- \
  "$veltide" --from 2027-01-05 "$seattle" -- \
  "$tide" -l "$seattle" -b "2027-01-05 00:00" -e "2027-01-06 00:00" -m p -em pSsMm
