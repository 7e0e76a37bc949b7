#!/usr/bin/env bash
# The window's folder run against the command line on the same folders, side
# by side: the time from File > Open Folder to the classes shown (the walk,
# the analysis and the copies' code for the filter) and the peak memory of
# each, beside `twinscope-cli --no-settings DIR`, which walks and compares
# the folder with the same defaults.
#
#   bash bench/folder-bench.sh [BUILD] [FOLDER...]
#
# BUILD is a configured and built folder (default: build); without FOLDERs,
# /usr/include/c++/12 (when present) and this repository. The window runs
# offscreen through the Qt test LargeInputTest, which prints its figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
cli=$build/cli/twinscope-cli
gui=$build/tests/gui/gui_tests
for program in "$cli" "$gui"; do
  [ -x "$program" ] || { echo "folder-bench: $program is missing; build $build first" >&2; exit 2; }
done

folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
  [ -d /usr/include/c++/12 ] && folders+=(/usr/include/c++/12)
  folders+=("$root")
fi

timed=()
if [ -x /usr/bin/time ]; then
  timed=(/usr/bin/time -f '%e s, peak %M KB')
fi

echo "cores: $(nproc)"
for folder in "${folders[@]}"; do
  echo "== $folder"
  printf 'twinscope-cli --no-settings: '
  # Exit status 1 means clones were found.
  { "${timed[@]}" "$cli" --no-settings "$folder" >/dev/null || true; } 2>&1 | tail -n 1
  printf 'window: '
  TWINSCOPE_LARGE_FOLDER=$folder QT_QPA_PLATFORM=offscreen \
    "$gui" LargeInputTest largeFolderThroughTheWindow 2>&1 |
    sed -n 's/^QINFO *: LargeInputTest::largeFolderThroughTheWindow() //p'
done
