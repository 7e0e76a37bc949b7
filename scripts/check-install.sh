#!/usr/bin/env bash
# Installs a build folder into a staging folder (DESTDIR) and compares what
# lands with the build's list of installed files (packaging/installed-files.txt,
# configured from packaging/installed-files.txt.in).
#
# usage: check-install.sh BUILD_DIR COMPONENT...   (cli, gui: what was built)
#
# The installation must put down exactly the files of those components:
# nothing missing, nothing else. Then the installed twinscope-cli runs.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: check-install.sh BUILD_DIR COMPONENT..." >&2; exit 2; }
build="$(cd "$1" && pwd)"
shift
list="$build/packaging/installed-files.txt"
prefix="$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
[ -f "$list" ] && [ -n "$prefix" ] || { echo "check-install: $build is no configured build" >&2; exit 2; }

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" >"$stage.log" 2>&1 || {
  cat "$stage.log" >&2; rm -f "$stage.log"; echo "check-install: cmake --install failed" >&2; exit 1
}
rm -f "$stage.log"

expected="$(for component in "$@"; do
  awk -v c="$component" '$1 == c { print $2 }' "$list"
done | sort)"
landed="$(cd "$stage" && find . \( -type f -o -type l \) -printf '%P\n' | sort)"
landed_relative="$(printf '%s\n' "$landed" | sed "s|^${prefix#/}/||")"

echo "Installed from $build ($*), under $prefix:"
printf '  %s\n' $landed_relative
if [ "$landed_relative" != "$expected" ]; then
  echo "check-install: the installation differs from the list ($list):" >&2
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$landed_relative") | sed -n 's/^[<>]/  &/p' >&2
  echo "  (< listed but not installed, > installed but not listed)" >&2
  exit 1
fi

# The installed program runs, finds its example and the duplicate in it.
cli="$stage$prefix/bin/twinscope-cli"
out="$("$cli" -q --no-settings --format matches "$stage$prefix/share/twinscope/examples/example.c")"
case "$out" in
  "Matched "*) ;;
  *) echo "check-install: the installed twinscope-cli printed: $out" >&2; exit 1 ;;
esac
echo "check-install: ok"
