# Sourced by the bench scripts: builds the release twinscope-cli alone in
# $build from the sources in $root and sets cli to it.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DTWINSCOPE_GUI=OFF -DTWINSCOPE_TESTS=OFF -DTWINSCOPE_BENCH=OFF >/dev/null
cmake --build "$build" --target twinscope-cli >/dev/null
cli=$build/cli/twinscope-cli
