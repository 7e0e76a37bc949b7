#!/usr/bin/env bash
# The pre-commit hook (.pre-commit-hooks.yaml): its shape, its file pattern
# against the program's default endings, and a real run through the
# framework's `pre-commit try-repo` on staged files, failing on a duplicated
# block and passing without one.
#
# usage: pre-commit.sh TWINSCOPE_CLI
# Exit status 77 (skipped) when pre-commit is missing, except under CI=true.
set -uo pipefail

cli="$(realpath "$1")"
top="$(cd "$(dirname "$0")/../.." && pwd)"
hooks="$top/.pre-commit-hooks.yaml"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Shape, and the pattern: every default ending of --help is taken, other files not.
endings="$("$cli" --help | sed -n '/replaces the default list:/,/)/p' | grep -oE '\*\.[^ )]+' | sed 's/^\*//')"
[ -n "$endings" ] || fail "no default endings in --help"
/usr/bin/python3 - "$hooks" $endings <<'PY' || fail "the hooks file"
import re
import sys

import yaml

hooks = yaml.safe_load(open(sys.argv[1], encoding="utf-8"))
assert isinstance(hooks, list) and hooks, "not a list of hooks"
for hook in hooks:
    for key in ("id", "name", "entry", "language"):
        assert isinstance(hook.get(key), str) and hook[key], f"{hook}: no {key}"
    pattern = re.compile(hook["files"])
    for ending in sys.argv[2:]:
        assert pattern.search("src/x" + ending), f"{hook['id']} skips *{ending}"
    for other in ("README.md", "x.json", "x.txt", "x.c.orig", "Makefile.am"):
        assert not pattern.search(other), f"{hook['id']} takes {other}"
PY
# The entry's options are the program's.
entry="$(/usr/bin/python3 -c 'import sys, yaml; print(yaml.safe_load(open(sys.argv[1]))[0]["entry"])' "$hooks")"
read -r -a words <<<"$entry"
"$cli" "${words[@]:1}" --help >/dev/null || fail "the entry's options are refused: $entry"

if ! command -v pre-commit >/dev/null; then
  echo "pre-commit: the framework is not installed (Debian package pre-commit); shape checked only"
  [ "$failures" -eq 0 ] || exit 1
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PRE_COMMIT_HOME="$work/cache" PATH="$(dirname "$cli"):$PATH"
export GIT_CONFIG_GLOBAL=/dev/null GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t
git init -q "$work/repo" && cd "$work/repo" || exit 1
block='    int total = 0;
    for (int i = 0; i < count; ++i) total += values[i] * weights[i] + offset;
    if (total > limit || total < floor) return report(total, limit, floor);
    while (pending-- > 0) push(queue, pending * scale + bias);
    printf("%d %d %d\n", total, pending, limit);
    return total * factor - correction;'
printf '%s\n' "int f() {" "$block" "}" >a.c
printf '%s\n' "int g() {" "$block" "}" >b.c
printf '%s\n' "int h(int x) {" "    return x * 3 + 1;" "}" >c.c
printf 'notes\nnotes\n' >README.md

try() { pre-commit try-repo "$top" twinscope --verbose "$@" >"$work/out" 2>&1; }
git add a.c b.c README.md
try
status=$?
[ "$status" -eq 1 ] || fail "try-repo on a duplicated block: status $status: $(cat "$work/out")"
grep -q "a.c:2-" "$work/out" && grep -q "b.c:2-" "$work/out" || fail "try-repo does not show the copies: $(cat "$work/out")"
git rm -q --cached b.c
git add c.c
try
status=$?
[ "$status" -eq 0 ] || fail "try-repo without a duplicated block: status $status: $(cat "$work/out")"

[ "$failures" -eq 0 ] || exit 1
echo "pre-commit: ok"
