#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) and
# runs each for a bounded time; fails as soon as a target finds a crash or a broken property.
#   scripts/run-fuzzers.sh [SECONDS_PER_TARGET] [TARGET ...]
# SECONDS_PER_TARGET defaults to $VELMAR_FUZZ_SECONDS or 60; TARGET names such as
# station_file (all targets when none are given). The build goes to build-fuzz/ (or
# $VELMAR_FUZZ_BUILD_DIR); crashing inputs are kept there under crashes/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELMAR_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-${VELMAR_FUZZ_SECONDS:-60}}"
shift || true
jobs="$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$source" _fuzz.cpp)"
    targets+=("$name")
  done
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMAR_FUZZ=ON -DVELMAR_TESTS=OFF -DVELMAR_BENCH=OFF >/dev/null
build_targets=()
for name in "${targets[@]}"; do build_targets+=(--target "fuzz_$name"); done
cmake --build "$build_dir" -j"$jobs" "${build_targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for name in "${targets[@]}"; do
  binary="$build_dir/tests/fuzz/fuzz_$name"
  corpus="$build_dir/corpus/$name"
  crashes="$build_dir/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  # Seeds: the target's own small inputs, and for the station file reader every station
  # data file among the test fixtures.
  seed_dirs=()
  if [ -d "$root/tests/fuzz/seeds/$name" ]; then seed_dirs+=("$root/tests/fuzz/seeds/$name"); fi
  if [ "$name" = station_file ]; then
    find "$root/tests/fixtures" -type f \( -name '*.TID' -o -name '*.CUR' \) \
      -exec cp -n {} "$corpus/" \;
  fi
  echo "== fuzz_$name for ${seconds}s"
  if ! "$binary" "$corpus" "${seed_dirs[@]}" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$crashes/" 2>"$build_dir/fuzz_$name.log"; then
    echo "fuzz_$name FAILED; the input is in $crashes, the log in $build_dir/fuzz_$name.log"
    tail -n 60 "$build_dir/fuzz_$name.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build_dir/fuzz_$name.log" |
      tr '\n' ' '
    echo
  fi
done
exit "$status"
