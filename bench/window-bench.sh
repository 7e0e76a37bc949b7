#!/usr/bin/env bash
# The window against the command line on the same large inputs, side by side:
# the time from Load to the finished run and the peak memory of each, as in
# the README's "Large inputs" table. The inputs are written by
# bench/large-inputs.py (1,000,000-line C-like files and listings numbered
# with millions of leading zeros).
#
#   bash bench/window-bench.sh [BUILD] [INPUT...]
#
# BUILD is a configured and built folder (default: build); without INPUTs the
# generated ones are used. The window runs offscreen through the Qt test
# LargeInputTest, which prints its times and its peak after the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
cli=$build/cli/twinscope-cli
gui=$build/tests/gui/gui_tests
for program in "$cli" "$gui"; do
  [ -x "$program" ] || { echo "window-bench: $program is missing; build $build first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
  python3 "$root/bench/large-inputs.py" "$work"
  inputs=("$work/blocks12.c" "$work/pool8.c" "$work/zeros1m.txt" "$work/zeros5m.txt")
fi

timed=()
if [ -x /usr/bin/time ]; then
  timed=(/usr/bin/time -f '%e s, peak %M KB')
fi

echo "cores: $(nproc)"
for input in "${inputs[@]}"; do
  echo "== $(basename "$input")"
  printf 'twinscope-cli --no-settings: '
  { "${timed[@]}" "$cli" --no-settings "$input" >/dev/null; } 2>&1 | tail -n 2 | paste -sd ' '
  printf 'window: '
  TWINSCOPE_LARGE_INPUT=$input QT_QPA_PLATFORM=offscreen \
    "$gui" LargeInputTest largeListingThroughTheWindow 2>&1 |
    sed -n 's/^QINFO *: LargeInputTest::largeListingThroughTheWindow() //p'
done
