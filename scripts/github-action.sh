#!/usr/bin/env bash
# The steps of the GitHub Action (action.yml) that run twinscope-cli; the
# action passes its inputs in INPUT_* variables.
#
#   github-action.sh analyse   SARIF file, annotations, outputs; never fails
#                              for duplicates found, only for an error
#   github-action.sh gate      fails when the analysis tripped
#                              fail-on-duplicates or fail-above
#
# TWINSCOPE_CLI names the program; GITHUB_OUTPUT the file of step outputs.
set -uo pipefail

cli="${TWINSCOPE_CLI:-twinscope-cli}"
sarif="${INPUT_SARIF_FILE:-twinscope.sarif}"
# GitHub code scanning keeps this many results of one run.
sarif_limit=5000

output() { echo "$1=$2" >>"${GITHUB_OUTPUT:-/dev/null}"; }
words() { printf '%s\n' "$1" | tr -s ' \t' '\n\n' | sed '/^$/d'; }

# What shapes the classes, the same for the SARIF file and the annotations.
common_args() {
  local pattern
  [ -n "${INPUT_THRESHOLD:-}" ] && args+=(--threshold "$INPUT_THRESHOLD")
  [ -n "${INPUT_MIN_TOKENS:-}" ] && args+=(--min-tokens "$INPUT_MIN_TOKENS")
  [ "${INPUT_SHAPE:-false}" = "true" ] && args+=(--shape)
  [ -n "${INPUT_LANG:-}" ] && args+=(--lang "$INPUT_LANG")
  [ -n "${INPUT_BASELINE:-}" ] && args+=(--baseline "$INPUT_BASELINE")
  [ -n "${INPUT_BASELINE_REF:-}" ] && args+=(--baseline-ref "$INPUT_BASELINE_REF")
  while read -r pattern; do args+=(--include "$pattern"); done < <(words "${INPUT_INCLUDE:-}")
  while read -r pattern; do args+=(--exclude "$pattern"); done < <(words "${INPUT_EXCLUDE:-}")
  local extra
  while read -r extra; do args+=("$extra"); done < <(words "${INPUT_ARGS:-}")
  return 0
}

analyse() {
  local args=() paths=() path status
  common_args
  while read -r path; do paths+=("$path"); done < <(words "${INPUT_PATHS:-.}")
  local gate=()
  [ "${INPUT_FAIL_ON_DUPLICATES:-false}" = "true" ] && gate+=(--fail-on-duplicates)
  [ -n "${INPUT_FAIL_ABOVE:-}" ] && gate+=(--fail-above "$INPUT_FAIL_ABOVE")

  # One run writes the SARIF file and decides the gate; status 1 is kept for
  # the last step, so that the annotations and the upload happen first.
  "$cli" --format sarif "${args[@]}" "${gate[@]}" -- "${paths[@]}" >"$sarif"
  status=$?
  if [ "$status" -ge 2 ]; then
    rm -f "$sarif"
    echo "::error title=twinscope-cli::twinscope-cli failed (status $status); see the log above"
    exit "$status"
  fi
  output sarif-file "$sarif"
  output status "$status"

  local results
  results="$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["runs"][0]["results"]))' "$sarif" 2>/dev/null || echo "")"
  output results "$results"
  if [ -n "$results" ] && [ "$results" -gt "$sarif_limit" ]; then
    echo "::warning title=twinscope::$results duplicated blocks found; code scanning keeps only $sarif_limit results of a run. Raise threshold or min-tokens, exclude generated code, or record a baseline."
  fi

  # Annotations: one workflow command per block (with a baseline, per new one).
  if [ "${INPUT_ANNOTATIONS:-true}" = "true" ]; then
    "$cli" -q --format github "${args[@]}" -- "${paths[@]}" || [ $? -eq 1 ] || exit 2
  fi
  exit 0
}

gate() {
  case "${STATUS:-0}" in
    0) echo "twinscope: no duplicated block fails the job" ;;
    1) echo "::error title=twinscope::duplicated blocks fail the job (fail-on-duplicates or fail-above; see the annotations)"
       exit 1 ;;
    *) echo "::error title=twinscope::the analysis did not finish"; exit 2 ;;
  esac
}

case "${1:-}" in
  analyse) analyse ;;
  gate) gate ;;
  *) echo "usage: github-action.sh analyse|gate" >&2; exit 2 ;;
esac
