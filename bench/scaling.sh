#!/usr/bin/env bash
# Time per line of the release twinscope-cli over growing corpora of real C
# (headers under /usr/include, then C sources under /usr/lib), so that a step
# whose cost grows faster than the input shows as a rising figure.
#
#   bash bench/scaling.sh [LINES...]     (default 200000 500000 1500000 3000000)
#
# Each size runs three times with all cores and three times with -j 1; the
# best of each is printed, with peak memory. The file lists are kept in
# ${XDG_CACHE_HOME:-$HOME/.cache}/twinscope-bench. TWINSCOPE_BENCH_BUILD names
# the build folder (default: build-release); extra options go in
# TWINSCOPE_BENCH_OPTIONS (default: --format matches).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TWINSCOPE_BENCH_BUILD:-$root/build-release}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/twinscope-bench
read -r -a options <<<"${TWINSCOPE_BENCH_OPTIONS:---format matches}"
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(200000 500000 1500000 3000000)
mkdir -p "$cache"
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }

# shellcheck source=bench/release-cli.sh
source "$root/bench/release-cli.sh"

# Every candidate file once, with its line count, in a fixed order.
counts=$cache/scaling-files.txt
if [ ! -s "$counts" ]; then
  { find /usr/include -name '*.h' -type f | LC_ALL=C sort
    find /usr/lib \( -name '*.c' -o -name '*.h' \) -type f 2>/dev/null | LC_ALL=C sort
  } | while IFS= read -r f; do printf '%s\t%s\n' "$(wc -l <"$f")" "$f"; done >"$counts"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
best() {  # prints "wall peak-MB" of the fastest of three runs
  local w m bw=999999 bm=0
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
      { [ $? -eq 1 ] || { cat "$work/err" >&2; exit 2; }; }
    read -r w m <"$work/time"
    if [ "$(echo "$w < $bw" | bc)" -eq 1 ]; then bw=$w; bm=$((m / 1024)); fi
  done
  echo "$bw $bm"
}

echo "$(nproc) cores; options: ${options[*]}"
printf '%10s %6s %8s %8s %7s %8s %8s %7s\n' lines files "wall" "us/line" MB "-j1 wall" "us/line" MB
for n in "${sizes[@]}"; do
  list=$cache/scaling-$n.list
  awk -F'\t' -v n="$n" '{ print $2; total += $1; if (total >= n) exit }' "$counts" >"$list"
  lines=$(xargs cat <"$list" | wc -l)
  [ "$lines" -lt "$n" ] && echo "(only $lines lines found for $n)"
  read -r w m < <(best "$cli" --no-settings "${options[@]}" --files-from "$list")
  read -r w1 m1 < <(best "$cli" --no-settings "${options[@]}" -j 1 --files-from "$list")
  printf '%10d %6d %8.2f %8.3f %7d %8.2f %8.3f %7d\n' "$lines" "$(wc -l <"$list")" "$w" \
    "$(echo "$w * 1000000 / $lines" | bc -l)" "$m" "$w1" "$(echo "$w1 * 1000000 / $lines" | bc -l)" "$m1"
done
