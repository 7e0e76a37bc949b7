#!/usr/bin/env bash
# Opens a page in headless Chromium and prints its DOM after the page's
# scripts ran; with a second argument also saves a screenshot there.
#
# Exit status: 0 done, 1 the browser failed, 77 no Chromium (Debian's
# chromium package). Under CI=true a missing browser is status 1 instead:
# CI must never pass without looking at the page.
set -uo pipefail

[ $# -ge 1 ] || { echo "usage: browser-dom.sh URL [SCREENSHOT.png]" >&2; exit 1; }
url="$1"
screenshot="${2:-}"

browser=""
for candidate in chromium chromium-browser; do
  if command -v "$candidate" >/dev/null; then browser="$candidate"; break; fi
done
if [ -z "$browser" ]; then
  echo "browser-dom: no chromium to open the page with (apt-get install chromium)" >&2
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 77
fi

profile="$(mktemp -d)" || exit 1
trap 'rm -rf "$profile"' EXIT
# A profile of its own, no network and no first-run work: the page must
# stand on what it holds.
flags=(--headless --no-sandbox --disable-gpu --no-first-run --disable-extensions
       --user-data-dir="$profile" --proxy-server=127.0.0.1:9 --proxy-bypass-list='<-loopback>'
       --virtual-time-budget=3000 --window-size=1280,1600)
if [ -n "$screenshot" ]; then
  mkdir -p "$(dirname "$screenshot")" || exit 1
  timeout 30 "$browser" "${flags[@]}" --screenshot="$screenshot" "$url" >/dev/null 2>&1 ||
    { echo "browser-dom: $browser could not take a screenshot of $url" >&2; exit 1; }
fi
timeout 30 "$browser" "${flags[@]}" --dump-dom "$url" 2>"$profile/stderr" ||
  { echo "browser-dom: $browser could not open $url: $(tail -n 3 "$profile/stderr")" >&2; exit 1; }
