#!/usr/bin/env bash
# Times the outputs of the match pairs against the default text output of
# the release twinscope-cli over one tree, side by side: the text, --format
# json and --report FILE, each run ROUNDS times in turn, then the range of
# the wall times and peak memory and the ratio of each output to the text.
#
#   bash bench/outputs-bench.sh [TREE] [ROUNDS]
#
# TWINSCOPE_BENCH_BUILD names the build folder (default: build-release).
# Needs GNU time (/usr/bin/time); the outputs go to files in a scratch folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-/usr/include}
rounds=${2:-3}
build=${TWINSCOPE_BENCH_BUILD:-$root/build-release}

# shellcheck source=bench/release-cli.sh
source "$root/bench/release-cli.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # name, then the options
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/usage" "$cli" --no-settings "$@" "$tree" \
    >"$work/$name.out" 2>"$work/$name.err" || [ $? -eq 1 ]
  echo "$name $(cat "$work/usage")" >>"$work/times"
}

echo "Tree: $tree, $(nproc) cores, $rounds rounds"
for _ in $(seq "$rounds"); do
  run text
  run json --format json --with-pairs
  run report --report "$work/report.txt"
done

awk '
  { wall[$1] = wall[$1] " " $2; mem[$1] = mem[$1] " " $3
    if (!($1 in lo) || $2 < lo[$1]) lo[$1] = $2
    if (!($1 in hi) || $2 > hi[$1]) hi[$1] = $2
    if (!($1 in mlo) || $3 < mlo[$1]) mlo[$1] = $3
    if (!($1 in mhi) || $3 > mhi[$1]) mhi[$1] = $3
    sum[$1] += $2; n[$1]++ }
  END {
    split("text json report", order, " ")
    for (i = 1; i <= 3; i++) {
      k = order[i]
      printf "%-7s wall %.2f-%.2f s  peak %d-%d MiB  mean/text %.2f\n", k, lo[k], hi[k],
             mlo[k] / 1024, mhi[k] / 1024, (sum[k] / n[k]) / (sum["text"] / n["text"])
    }
  }' "$work/times"
