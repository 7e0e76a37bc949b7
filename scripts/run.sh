#!/usr/bin/env bash
# Installs what is missing, builds, and runs Twinscope on the bundled example:
# the command line always, and the window as well when a display is present.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

example=resources/examples/example.c
if [ -x build/cli/twinscope-cli ]; then
  build/cli/twinscope-cli --settings resources/settings/c-like.ini "$example" || true
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/app/gui/twinscope ]; then
  exec build/app/gui/twinscope "F=$PWD/$example"
fi
