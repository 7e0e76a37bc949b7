#!/usr/bin/env bash
# Time and peak memory per line of the release twinscope-cli on trees of
# 1 M to 100 M lines of real code with realistic duplication
# (bench/scale-input.py: the headers under /usr/include and this repository's
# sources, copied round after round, each round under names of its own and
# with a few stretches copied from the round before, so that about 15% of
# the lines are duplicated at every size).
#
#   bash bench/scale.sh [LINES...]   (default 1000000 10000000 30000000 100000000)
#
# Each tree is written under ${XDG_CACHE_HOME:-$HOME/.cache}/twinscope-bench
# (about 50 bytes a line on disk; 100 M lines are written in about 30 s),
# analysed once with all cores with the default text output, and removed
# again (TWINSCOPE_SCALE_KEEP=1 keeps it).
# Columns: wall and CPU time (user and system) per line, the system share of
# the CPU time (mostly page faults of fresh memory), peak resident memory and
# the duplicated share the run reports. A size that would need more memory
# than is available at the previous size's bytes a line, or a tree that
# would not fit on the disk, is skipped.
# TWINSCOPE_BENCH_BUILD names the build folder (default: build-release);
# TWINSCOPE_BENCH_CLI runs that twinscope-cli as it is, building nothing;
# TWINSCOPE_BENCH_OPTIONS adds options (e.g. "-j 1" or "--format json").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TWINSCOPE_BENCH_BUILD:-$root/build-release}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/twinscope-bench
read -r -a options <<<"${TWINSCOPE_BENCH_OPTIONS:-}"
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000000 10000000 30000000 100000000)
mkdir -p "$cache"
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }

# shellcheck source=bench/release-cli.sh
source "$root/bench/release-cli.sh"

# The files every round copies: each text once, so that the pool's own
# duplication stays what real code has (about 13%). Node's OpenSSL headers
# come once per target, 19 near-equal sets: one set is kept.
pool=$cache/scale-pool-2.list
if [ ! -s "$pool" ]; then
  { find /usr/include -name '*.h' -type f -not -path '*/openssl/archs/*'
    find /usr/include -path '*/openssl/archs/linux-x86_64/*' -name '*.h' -type f
    find "$root/engine" "$root/core" "$root/cli" "$root/app" -name '*.[ch]*' -type f
  } | LC_ALL=C sort | tr '\n' '\0' | xargs -0 md5sum |
    awk '!seen[$1]++ { print substr($0, 35) }' >"$pool"
fi

work=$(mktemp -d)
tree=""
cleanup() {
  rm -rf "$work"
  if [ -n "$tree" ] && [ "${TWINSCOPE_SCALE_KEEP:-0}" != 1 ]; then rm -rf "$tree"; fi
}
trap cleanup EXIT

echo "$(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo);" \
  "options: ${options[*]:-(none)}"
printf '%11s %8s %8s %9s %9s %6s %8s %9s %7s\n' lines files "wall s" "us/line" "cpu us/l" "sys" "peak MB" "B/line" "dup"
per_line=0  # peak bytes a line of the last run, to foresee the next one's
for n in "${sizes[@]}"; do
  tree=$cache/scale-2-$n
  memory_kb=$(awk '/MemAvailable/ { print $2 }' /proc/meminfo)
  if [ "$per_line" -gt 0 ] && [ $((per_line * n / 1024)) -gt "$memory_kb" ]; then
    printf '%11d   skipped: about %d MB needed at %d B/line, %d MB available\n' "$n" \
      $((per_line * n >> 20)) "$per_line" $((memory_kb >> 10))
    continue
  fi
  disk_kb=$(df -Pk "$cache" | awk 'NR == 2 { print $4 }')
  if [ ! -d "$tree" ] && [ $((n * 64 / 1024)) -gt "$disk_kb" ]; then
    printf '%11d   skipped: the tree needs about %d MB on disk, %d MB free\n' "$n" \
      $((n * 64 >> 20)) $((disk_kb >> 10))
    continue
  fi
  if [ ! -d "$tree" ]; then
    start=$(date +%s.%N)
    python3 "$root/bench/scale-input.py" "$pool" "$n" "$tree" >/dev/null
    printf '(%d lines written in %.1f s)\n' "$n" "$(echo "$(date +%s.%N) - $start" | bc -l)" >&2
  fi
  lines=$(find "$tree" -type f -print0 | xargs -0 cat | wc -l)
  files=$(find "$tree" -type f | wc -l)
  status=0
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$cli" --no-git --no-settings "${options[@]}" \
    "$tree" >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -gt 1 ]; then
    echo "twinscope-cli failed on $n lines (exit $status):" >&2
    tail -n 5 "$work/err" >&2
    exit 2
  fi
  read -r wall user sys peak <"$work/time"
  share=$(cat "$work/err" "$work/out" | grep -o '([0-9.]*%)' | tail -n 1 | tr -d '()' || true)
  printf '%11d %8d %8.2f %9.3f %9.3f %5.0f%% %8d %9.0f %7s\n' "$lines" "$files" "$wall" \
    "$(echo "$wall * 1000000 / $lines" | bc -l)" "$(echo "($user + $sys) * 1000000 / $lines" | bc -l)" \
    "$(echo "$sys * 100 / ($user + $sys)" | bc -l)" $((peak / 1024)) \
    "$(echo "$peak * 1024 / $lines" | bc -l)" "${share:-?}"
  per_line=$((peak * 1024 / lines))
  if [ "${TWINSCOPE_SCALE_KEEP:-0}" != 1 ]; then rm -rf "$tree"; fi
  tree=""
done
