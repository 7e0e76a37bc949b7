#!/usr/bin/env bash
# The man pages pass mandoc's checks without a single message, and
# twinscope-cli(1) describes every option that the program's --help lists.
#
# usage: man-pages.sh TWINSCOPE_CLI PAGE...   (the first PAGE: twinscope-cli.1)
# Exit status 77 (skipped) when mandoc is missing, except under CI=true.
set -uo pipefail

cli="$1"
shift
if ! command -v mandoc >/dev/null; then
  echo "man-pages: mandoc is not installed (Debian package mandoc)"
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi
failures=0
for page in "$@"; do
  messages="$(mandoc -Tlint -W style "$page" 2>&1)" || true
  if [ -n "$messages" ]; then
    echo "FAIL: mandoc -Tlint $page:"
    printf '%s\n' "$messages"
    failures=$((failures + 1))
  fi
done
# The rendered page, one option tag a line ("--threshold N", "-t, --threshold N"),
# or a tag short enough to share its line with the text ("--lsp  Serve ...").
rendered="$(mandoc -Tascii "$1" | sed $'s/.\b//g')"
for option in $("$cli" --help | sed -nE 's/^  (-[a-z0-9]), (--[a-z-]+).*/\1 \2/p; s/^      (--[a-z-]+).*/\1/p'); do
  # A here-string, not a pipe: grep -q leaves at the first match, and the
  # writer of a pipe would then fail the test under pipefail.
  if ! grep -qE -- "^ +(-[a-z0-9], )?$option( [A-Z=]+|\[=[A-Z]+\])?\$|^ +$option, |^ +$option  +[A-Z]" <<<"$rendered"; then
    echo "FAIL: $1 has no paragraph for $option"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "man-pages: ok"
