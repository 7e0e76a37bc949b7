#!/usr/bin/env bash
# The steps of the GitHub Action (scripts/github-action.sh) run as the
# action runs them, on a small tree: the SARIF file, the annotations, the
# step outputs and the gate, with and without a baseline, and an error.
#
# usage: github-action.sh TWINSCOPE_CLI
set -uo pipefail

export TWINSCOPE_CLI="$(realpath "$1")"
step="$(cd "$(dirname "$0")/../.." && pwd)/scripts/github-action.sh"
validate_sarif="$(dirname "$step")/validate-sarif.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
block='int total = 0;
for (int i = 0; i < n; ++i) total += values[i] * 2;
if (total > limit) return report(total, limit);
while (count-- > 0) push(queue, count);
print("%d %d\n", total, count);
return total;'
mkdir src
printf '%s\n' "void f() {" "$block" "}" >src/a.c
printf '%s\n' "void g() {" "$block" "}" >src/b.c

# run NAME STEP VAR=VALUE...: the step with those inputs; sets status, out,
# and outputs (the lines it wrote to GITHUB_OUTPUT).
run() {
  local name="$1" what="$2"
  shift 2
  : >"$work/outputs"
  out="$(env GITHUB_OUTPUT="$work/outputs" INPUT_PATHS=src INPUT_MIN_TOKENS=0 "$@" \
         bash "$step" "$what" 2>"$work/err")"
  status=$?
  outputs="$(cat "$work/outputs")"
  current="$name"
}
expect() {  # expect CONDITION MESSAGE
  eval "$1" || fail "$current: $2 (status $status; out: $out; outputs: $outputs; err: $(cat "$work/err"))"
}

run "duplicates, fail-on-duplicates" analyse INPUT_FAIL_ON_DUPLICATES=true
expect '[ $status -eq 0 ]' "the analysis step fails"
expect 'grep -qx status=1 <<<"$outputs"' "status output is not 1"
expect 'grep -qx results=1 <<<"$outputs"' "results output is not 1"
expect 'grep -qx sarif-file=twinscope.sarif <<<"$outputs"' "no sarif-file output"
expect 'grep -q "^::warning file=src/a.c,line=2" <<<"$out"' "no annotation on the first copy"
bash "$validate_sarif" twinscope.sarif >"$work/sarif.log" 2>&1
case $? in
  0|77) ;;
  *) fail "the SARIF file is not valid SARIF 2.1.0: $(cat "$work/sarif.log")" ;;
esac
run "gate after duplicates" gate STATUS=1
expect '[ $status -eq 1 ]' "the gate passes"
expect 'grep -q "^::error" <<<"$out"' "the gate says nothing"

# With a baseline that knows the block, nothing is new: no annotation, no
# failure, and the SARIF result says so.
"$TWINSCOPE_CLI" -q --min-tokens 0 --write-baseline base.json src >/dev/null
run "known block" analyse INPUT_FAIL_ON_DUPLICATES=true INPUT_BASELINE=base.json
expect '[ $status -eq 0 ] && grep -qx status=0 <<<"$outputs"' "a known block fails"
expect '! grep -q "^::warning" <<<"$out"' "a known block is annotated"
expect 'grep -q "\"baselineState\": *\"unchanged\"" twinscope.sarif' "no baselineState unchanged"
run "gate after known blocks" gate STATUS=0
expect '[ $status -eq 0 ]' "the gate fails"

# The common inputs reach the program.
run "threshold above the block" analyse INPUT_THRESHOLD=9 INPUT_FAIL_ON_DUPLICATES=true
expect 'grep -qx status=0 <<<"$outputs" && grep -qx results=0 <<<"$outputs"' "threshold ignored"
run "exclude" analyse "INPUT_EXCLUDE=b.c other.c" INPUT_FAIL_ABOVE=0
expect 'grep -qx results=0 <<<"$outputs"' "exclude ignored"
run "fail-above" analyse INPUT_FAIL_ABOVE=10 INPUT_ANNOTATIONS=false
expect 'grep -qx status=1 <<<"$outputs"' "fail-above ignored"
expect '[ -z "$out" ]' "annotations printed although switched off"

# An error fails the analysis step itself, with no SARIF file to upload.
run "missing path" analyse INPUT_PATHS=missing
expect '[ $status -eq 2 ]' "an error does not fail the step"
expect 'grep -q "^::error" <<<"$out"' "no error annotation"
expect '! grep -q sarif-file <<<"$outputs" && [ ! -e twinscope.sarif ]' "a SARIF file is left for upload"

[ "$failures" -eq 0 ] || exit 1
echo "github-action: ok"
