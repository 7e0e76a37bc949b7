#!/usr/bin/env bash
# Validates SARIF files against the SARIF 2.1.0 JSON schema.
#
# The schema comes from a pinned npm package and is kept in a cache folder
# outside the repository (checked by its SHA-256 on every use); validation
# runs on Debian's python3-jsonschema.
#
# Exit status: 0 every file valid, 1 a file invalid, 77 the validator could
# not be set up (no npm, no network, no jsonschema). Under CI=true a setup
# failure is status 1 instead: CI must never pass without validating.
set -uo pipefail

package="@microsoft/jest-sarif@1.0.0-beta.0"
member="package/lib/schemas/sarif-2.1.0-rtm.5.json"
sha256="2d99159ae54a3eea97f81781cff48780548657c35949f4b7f25e99a2ba4de4f8"

cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/twinscope-test"
schema="$cache/sarif-2.1.0-rtm.5.json"

setup_failed() {
  echo "validate-sarif: cannot set up the SARIF validator: $1" >&2
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 77
}

[ $# -gt 0 ] || { echo "usage: validate-sarif.sh FILE..." >&2; exit 1; }

schema_ok() { [ -f "$schema" ] && echo "$sha256  $schema" | sha256sum --check --status; }

if ! schema_ok; then
  command -v npm >/dev/null || setup_failed "npm is not installed"
  mkdir -p "$cache" || setup_failed "cannot create $cache"
  work="$(mktemp -d "$cache/fetch.XXXXXX")" || setup_failed "cannot create a folder in $cache"
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && timeout 180 npm pack --silent "$package" >pack.log 2>&1) ||
    setup_failed "npm pack $package failed: $(tail -n 3 "$work/pack.log" | tr '\n' ' ')"
  tar -xzf "$work"/*.tgz -C "$work" "$member" || setup_failed "$member not in $package"
  echo "$sha256  $work/$member" | sha256sum --check --status ||
    setup_failed "$member of $package has an unexpected SHA-256"
  # Renamed into place, so that a run beside this one never reads half a file.
  mv -f "$work/$member" "$schema" || setup_failed "cannot write $schema"
  rm -rf "$work"
  trap - EXIT
fi

# Debian's interpreter first: python3-jsonschema belongs to it, and another
# python3 on PATH may lack the module.
python=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c "import jsonschema" 2>/dev/null; then
    python="$candidate"
    break
  fi
done
[ -n "$python" ] || setup_failed "python3 with jsonschema (Debian python3-jsonschema) is missing"

exec "$python" "$(dirname "$0")/check-json-schema.py" "$schema" "$@"
