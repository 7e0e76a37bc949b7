#!/usr/bin/env bash
# Checks the GitHub Action (action.yml) and the CI jobs shown in README.md:
# the GitHub workflows and the action against GitHub's schemas with
# action-validator (a pinned npm package, installed once into a cache folder
# outside the repository), the GitLab job as YAML of the expected shape.
#
# usage: validate-actions.sh [ACTION_YML README]   (default: the repository's)
# Exit status: 0 valid, 1 invalid, 77 the validator could not be set up (no
# npm, no network). Under CI=true a setup failure is status 1 instead.
set -uo pipefail

version="0.6.0"
top="$(cd "$(dirname "$0")/.." && pwd)"
action="${1:-$top/action.yml}"
readme="${2:-$top/README.md}"
cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/twinscope-test"
prefix="$cache/action-validator-$version"
validator="$prefix/node_modules/.bin/action-validator"

setup_failed() {
  echo "validate-actions: cannot set up action-validator: $1" >&2
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 77
}

if [ ! -x "$validator" ]; then
  command -v npm >/dev/null || setup_failed "npm is not installed"
  mkdir -p "$cache" || setup_failed "cannot create $cache"
  work="$(mktemp -d "$cache/install.XXXXXX")" || setup_failed "cannot create a folder in $cache"
  trap 'rm -rf "$work"' EXIT
  timeout 300 npm install --prefix "$work" --no-audit --no-fund --silent \
    "@action-validator/cli@$version" "@action-validator/core@$version" >"$work/npm.log" 2>&1 ||
    setup_failed "npm install failed: $(tail -n 3 "$work/npm.log" | tr '\n' ' ')"
  # Renamed into place, so that a run beside this one never sees half of it.
  rm -rf "$prefix.old"
  [ -d "$prefix" ] && mv "$prefix" "$prefix.old"
  mv "$work" "$prefix" || setup_failed "cannot write $prefix"
  rm -rf "$prefix.old"
  trap - EXIT
fi
command -v node >/dev/null || setup_failed "node is not installed"

failures=0
check() {  # check FILE LABEL: action-validator tells an action by its name
  local report
  if ! report="$("$validator" "$1" 2>&1)"; then
    echo "FAIL: $2 ($1):"
    printf '%s\n' "$report" | grep -E '"(detail|path|title)"' | head -n 20
    failures=$((failures + 1))
  fi
}

check "$action" "the action"

# The README's YAML blocks: a GitHub workflow has "jobs:" with "runs-on:",
# a GitLab job "script:".
blocks="$(mktemp -d)"
trap 'rm -rf "$blocks"' EXIT
awk -v dir="$blocks" '
  /^```yaml$/ { n++; file = sprintf("%s/block-%d.yml", dir, n); inside = 1; next }
  /^```$/ && inside { inside = 0; close(file); next }
  inside { print > file }' "$readme"
workflows=0
gitlab=0
for block in "$blocks"/block-*.yml; do
  [ -e "$block" ] || continue
  if grep -q '^jobs:' "$block"; then
    workflows=$((workflows + 1))
    mkdir -p "$blocks/.github/workflows"
    cp "$block" "$blocks/.github/workflows/$(basename "$block")"
    check "$blocks/.github/workflows/$(basename "$block")" "README workflow $workflows"
  elif grep -q 'script:' "$block"; then
    gitlab=$((gitlab + 1))
    /usr/bin/python3 - "$block" <<'PY' || { echo "FAIL: README GitLab job $gitlab"; failures=$((failures + 1)); }
import sys
import yaml

jobs = yaml.safe_load(open(sys.argv[1], encoding="utf-8"))
assert isinstance(jobs, dict) and jobs, "not a mapping of jobs"
for name, job in jobs.items():
    assert isinstance(job.get("script"), list), f"{name}: script is no list"
    assert all(isinstance(line, str) for line in job["script"]), f"{name}: a script line is no string"
PY
  fi
done
[ "$workflows" -gt 0 ] || { echo "FAIL: README.md shows no GitHub workflow"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "validate-actions: ok (the action, $workflows README workflows, $gitlab GitLab jobs)"
