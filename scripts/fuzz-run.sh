#!/usr/bin/env bash
# Runs every libFuzzer binary of a fuzz build (TWINSCOPE_FUZZ=ON, clang) for
# the same number of seconds, all at once, each from a scratch copy of its
# checked-in corpus, and fails when any of them finds a crash, a failed
# property, a leak, a timeout or an input that takes too much memory. What a
# fuzzer found stays in BUILD/fuzz-run/TARGET/ and its path is printed.
#
#   bash scripts/fuzz-run.sh BUILD [SECONDS]    (SECONDS: 60 unless given)
#
# FUZZ_JOBS=N runs at most N targets at a time (all at once unless set).
# Prints for every target its executions, executions per second and result.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: fuzz-run.sh BUILD [SECONDS]}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-0}
out="$build/fuzz-run"

targets=()
for bin in "$build"/fuzz/*_fuzzer; do
  [ -x "$bin" ] && targets+=("$(basename "$bin")")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (configure with -DTWINSCOPE_FUZZ=ON and clang)" >&2
  exit 2
fi
rm -rf "$out"
mkdir -p "$out"

# AddressSanitizer's defaults hold 256 MB of freed memory back from reuse and
# record 30 frames of every allocation: each execution then ran on fresh,
# page-faulting memory and spent a tenth of its time in stack traces. 32 MB
# still holds back what dozens of executions free, so a use after free is
# caught as before, and a report's allocation stacks keep 10 frames (its
# fault's own stack is whole). An ASAN_OPTIONS of the caller wins.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32:malloc_context_size=10}

run_target() {
  local target=$1 dir="$out/$1"
  mkdir -p "$dir/corpus" "$dir/found"
  if [ -d "fuzz/corpus/$target" ]; then cp -R "fuzz/corpus/$target/." "$dir/corpus/"; fi
  # The entropic schedule keeps every feature seen fewer than this many times
  # among its rare ones (255 unless given) and looks each feature of every
  # execution up in that list: in a run of a few thousand executions that
  # list holds nearly every feature, and the look-ups cost more than the
  # target. 32 keeps the rarest features for the schedule and the list short.
  local args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048
              -entropic_feature_frequency_threshold=32
              -print_final_stats=1 -artifact_prefix="$dir/found/")
  local dict="fuzz/${target%_fuzzer}.dict"
  [ -f "$dict" ] && args+=(-dict="$dict")
  # The scan's input is two bytes, then four bytes a class in its word mode.
  [ "$target" = scan_fuzzer ] && args+=(-max_len=16386)
  local status=0
  "$build/fuzz/$target" "${args[@]}" "$dir/corpus" >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

for target in "${targets[@]}"; do
  if [ "$jobs" -gt 0 ]; then
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fi
  run_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  status=$(cat "$out/$target/status" 2>/dev/null || echo "?")
  log="$out/$target/log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  found=$(find "$out/$target/found" -type f | head -n 1)
  if [ "$status" = 0 ] && [ -z "$found" ]; then
    printf '%-20s %10s runs %7s exec/s  ok\n' "$target" "${runs:-?}" "${rate:-?}"
  else
    failed=1
    printf '%-20s %10s runs %7s exec/s  FAILED (status %s)\n' "$target" "${runs:-?}" \
      "${rate:-?}" "$status"
    grep -m 3 -E '^(==[0-9]+==ERROR|fuzz property violated|SUMMARY)' "$log" | sed 's/^/    /' || true
    echo "    input: ${found:-none kept}; log: $log"
  fi
done
exit "$failed"
