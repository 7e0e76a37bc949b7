#!/usr/bin/env bash
# Validates twinscope-cli's JSON output against the repository's schema,
# resources/schema/twinscope-result.schema.json, with Debian's
# python3-jsonschema. The schema itself is checked against its draft first.
#
# usage: validate-json.sh FILE...
# Exit status: 0 every file valid, 1 a file invalid, 77 the validator could
# not be set up (no python3 with jsonschema). Under CI=true a setup failure
# is status 1 instead: CI must never pass without validating.
set -uo pipefail

schema="$(dirname "$0")/../resources/schema/twinscope-result.schema.json"

setup_failed() {
  echo "validate-json: cannot set up the JSON validator: $1" >&2
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 77
}

[ $# -gt 0 ] || { echo "usage: validate-json.sh FILE..." >&2; exit 1; }
[ -f "$schema" ] || { echo "validate-json: no schema at $schema" >&2; exit 1; }

# Debian's interpreter first: python3-jsonschema belongs to it, and another
# python3 on PATH may lack the module.
python=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null &&
     "$candidate" -c "import jsonschema; jsonschema.Draft202012Validator" 2>/dev/null; then
    python="$candidate"
    break
  fi
done
[ -n "$python" ] || setup_failed "python3 with jsonschema 4 (Debian python3-jsonschema) is missing"

exec "$python" "$(dirname "$0")/check-json-schema.py" "$schema" "$@"
