# Sourced by the bench scripts: sets cli to TWINSCOPE_BENCH_CLI when it names
# a twinscope-cli to run as it is, and otherwise builds the release
# twinscope-cli alone in $build from the sources in $root.
if [ -n "${TWINSCOPE_BENCH_CLI:-}" ]; then
  cli=$TWINSCOPE_BENCH_CLI
else
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DTWINSCOPE_GUI=OFF -DTWINSCOPE_TESTS=OFF -DTWINSCOPE_BENCH=OFF >/dev/null
  cmake --build "$build" --target twinscope-cli >/dev/null
  cli=$build/cli/twinscope-cli
fi
