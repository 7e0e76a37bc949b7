#!/usr/bin/env bash
# Runs the release twinscope-cli over a real source tree and prints lines per
# second and peak memory. The default tree, the C and C++ headers under
# /usr/include, is on every Debian machine that builds this project.
#
#   bash bench/cli-bench.sh [TREE] [twinscope-cli options...]
#
# TWINSCOPE_BENCH_BUILD names the build folder (default: build-release);
# TWINSCOPE_BENCH_RUSAGE=1 measures memory with getrusage even where GNU time exists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-/usr/include}
[ $# -gt 0 ] && shift
build=${TWINSCOPE_BENCH_BUILD:-$root/build-release}

# shellcheck source=bench/release-cli.sh
source "$root/bench/release-cli.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Peak memory: GNU time when present, else a tiny wrapper around getrusage.
measure=()
if [ -z "${TWINSCOPE_BENCH_RUSAGE:-}" ] && [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1; then
  measure=(/usr/bin/time -v -o "$work/usage")
else
  cat >"$work/peak.c" <<'C'
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char **argv) {
    (void)argc;
    pid_t pid = fork();
    if (pid == 0) { execv(argv[2], argv + 2); _exit(127); }
    int status = 0;
    waitpid(pid, &status, 0);
    struct rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    FILE *f = fopen(argv[1], "w");
    if (f) { fprintf(f, "Maximum resident set size (kbytes): %ld\n", u.ru_maxrss); fclose(f); }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
C
  cc -O2 -o "$work/peak" "$work/peak.c"
  measure=("$work/peak" "$work/usage")
fi

echo "Tree: $tree"
start=$(date +%s%N)
status=0
"${measure[@]}" "$cli" --no-settings "$@" "$tree" >"$work/out" 2>"$work/err" || status=$?
end=$(date +%s%N)
if [ "$status" -gt 1 ]; then
  cat "$work/err" >&2
  exit "$status"
fi

summary=$(grep '^Processed ' "$work/err" | tail -n 1)
lines=$(sed -E 's/^Processed ([0-9]+) lines.*/\1/' <<<"$summary")
files=$(find "$tree" -type f \( -name '*.[ch]' -o -name '*.[ch][ch]' -o -name '*.[ch]pp' \
  -o -name '*.[ch]xx' -o -name '*.[ch]++' -o -name '*.inl' -o -name '*.ipp' \) 2>/dev/null | wc -l)
wall_ms=$(( (end - start) / 1000000 ))
peak_kb=$(sed -nE 's/.*Maximum resident set size \(kbytes\): ([0-9]+).*/\1/p' "$work/usage")
out_lines=$(wc -l <"$work/out")
out_bytes=$(wc -c <"$work/out")

echo "Files (about):   $files"
echo "Lines:           $lines"
echo "Output:          $out_lines lines, $out_bytes bytes (text: one line per duplicate)"
echo "Run (CLI):       ${summary#Processed $lines lines in }"
echo "Wall time:       $wall_ms ms"
if [ "$wall_ms" -gt 0 ]; then
  echo "Lines per second: $(( lines * 1000 / wall_ms ))"
fi
echo "Peak memory:     $(( peak_kb / 1024 )) MiB"
