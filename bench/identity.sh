#!/usr/bin/env bash
# Runs a base revision's release twinscope-cli and this tree's over the same
# inputs, in every output format, with and without --shape, with -j 1 and
# with the default jobs, and compares what they write byte for byte: a change
# made for speed or memory must not change a single byte of any result.
#
#   bash bench/identity.sh [BASE_REV] [INPUT...]
#
# BASE_REV (default: main) is exported with git archive from this repository
# and built in Release in $TWINSCOPE_BASE_BUILD (default build-base); this
# tree is built in $TWINSCOPE_BENCH_BUILD (default build-release). INPUTs
# default to /usr/include, /work/corpus when present, the bundled example
# (also under each settings file of resources/settings) and engine/.
# TWINSCOPE_NEW_REV builds that revision instead of the work tree (so that
# the tree may change while the comparison runs).
# Standard error is compared too, less the run's time (milliseconds or seconds).
# Prints one line per difference and a summary; exits 1 when anything differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base_rev=${1:-main}
[ $# -gt 0 ] && shift
base_build=${TWINSCOPE_BASE_BUILD:-$root/build-base}
new_build=${TWINSCOPE_BENCH_BUILD:-$root/build-release}

inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
  inputs=(/usr/include)
  [ -d /work/corpus ] && inputs+=(/work/corpus)
  inputs+=("$root/resources/examples/example.c" "$root/engine")
fi

# TWINSCOPE_CMAKE_ARGS: more arguments for both configurations (a compiler
# launcher, say).
configure() {  # source-dir build-dir
  # shellcheck disable=SC2086
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTWINSCOPE_GUI=OFF \
    -DTWINSCOPE_TESTS=OFF -DTWINSCOPE_BENCH=OFF ${TWINSCOPE_CMAKE_ARGS:-} >/dev/null
  cmake --build "$2" --target twinscope-cli >/dev/null
}

# The base from its committed sources only, built outside any work tree.
sources=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$sources" "$work"' EXIT
git -C "$root" archive "$base_rev" | tar -x -C "$sources"
# Its sources are new each time: the cache of the last ones must go.
rm -f "$base_build/CMakeCache.txt"
configure "$sources" "$base_build"
rm -rf "$sources"
if [ -n "${TWINSCOPE_NEW_REV:-}" ]; then
  mkdir -p "$sources"
  git -C "$root" archive "$TWINSCOPE_NEW_REV" | tar -x -C "$sources"
  rm -f "$new_build/CMakeCache.txt"
  configure "$sources" "$new_build"
  rm -rf "$sources"
else
  configure "$root" "$new_build"
fi
base_cli=$base_build/cli/twinscope-cli
new_cli=$new_build/cli/twinscope-cli

formats=(text matches json sarif github codeclimate xml html markdown csv)
runs=0
differences=0

# Runs both programs with the same arguments (a report file, when asked for,
# under each one's own folder) and compares their outputs.
compare() {  # label args...
  local label=$1; shift
  local side
  for side in base new; do
    local cli=$base_cli
    [ $side = new ] && cli=$new_cli
    mkdir -p "$work/$side"
    rm -f "$work/$side/report"
    local args=("$@")
    args=("${args[@]//@REPORT@/$work/$side/report}")
    (cd "$root" && "$cli" "${args[@]}") >"$work/$side/out" 2>"$work/$side/err" || true
    # The summary line says how long the run took, the CPD report when.
    sed -E 's/ in [0-9]+ milliseconds/ in N milliseconds/; s/ in [0-9]+([.][0-9]+)? seconds/ in N seconds/' "$work/$side/err" >"$work/$side/err.cut"
    sed -E 's/ timestamp="[^"]*"/ timestamp="T"/' "$work/$side/out" >"$work/$side/out.cut"
  done
  runs=$((runs + 1))
  local what
  for what in out.cut err.cut report; do
    [ -e "$work/base/$what" ] || [ -e "$work/new/$what" ] || continue
    if ! cmp -s "$work/base/$what" "$work/new/$what"; then
      echo "DIFFERS ($what): $label" >&2
      differences=$((differences + 1))
    fi
  done
}

for input in "${inputs[@]}"; do
  for shape in "" --shape; do
    for jobs in "" "-j 1"; do
      # shellcheck disable=SC2206
      opts=(--no-settings $shape $jobs)
      for format in "${formats[@]}"; do
        compare "$input ${opts[*]} --format $format" "${opts[@]}" --format "$format" "$input"
      done
      compare "$input ${opts[*]} --format json --with-pairs" "${opts[@]}" --format json \
        --with-pairs "$input"
      compare "$input ${opts[*]} --show-code --report" "${opts[@]}" --show-code --no-color \
        --report @REPORT@ "$input"
    done
  done
  echo "compared: $input ($runs runs so far, $differences differences)"
done

# The window's rules from a settings file, on the bundled example.
for settings in "$root"/resources/settings/*.ini; do
  for format in text matches; do
    compare "example.c --settings $(basename "$settings") --format $format" \
      --settings "$settings" --format "$format" "$root/resources/examples/example.c"
  done
done

echo "$runs runs compared, $differences differences"
[ "$differences" -eq 0 ]
