#!/usr/bin/env bash
# The shell completions of twinscope-cli against the program itself: the
# options are those its --help lists, the formats those its error message
# for --format names, the languages those of --list-langs. bash's completion
# runs through compgen, fish's through `complete -C`; zsh's file is
# syntax-checked and its option names compared.
#
# usage: completions.sh TWINSCOPE_CLI DOCS_DIR   (DOCS_DIR: bash/, zsh/, fish/)
# Exit status 77 (skipped) when zsh or fish is missing, except under CI=true.
set -uo pipefail

cli="$(realpath "$1")"
docs="$(realpath "$2")"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
same() {  # same NAME EXPECTED ACTUAL (lines, order aside)
  local want got
  want="$(printf '%s\n' "$2" | sed '/^$/d' | sort)"
  got="$(printf '%s\n' "$3" | sed '/^$/d' | sort)"
  [ "$want" = "$got" ] || fail "$1: expected [$(echo $want)], got [$(echo $got)]"
}

# What the program says it takes. Option lines of --help: "  -t, --threshold N"
# or "      --format FORMAT"; the word after the names is the value.
help="$("$cli" --help)"
option_lines="$(printf '%s\n' "$help" | sed -nE 's/^  (-[a-z0-9]), (--[a-z-]+)( [A-Z=]+)?.*/\1 \2\3/p; s/^      (--[a-z-]+)( [A-Z=]+)?.*/\1\2/p')"
options="$(printf '%s\n' "$option_lines" | grep -oE -- '(^| )-[-a-z0-9]+' | tr -d ' ')"
[ "$(printf '%s\n' "$options" | wc -l)" -ge 20 ] || fail "found only [$options] in --help"
formats="$("$cli" --format none . 2>&1 | sed -nE 's/.*expected (.*)$/\1/p' | sed 's/ or /, /' | tr -d ' ' | tr ',' '\n')"
langs="$("$cli" --list-langs | awk '{ print $1 }'; echo none)"
[ -n "$formats" ] && [ -n "$langs" ] || fail "no formats or languages from the program"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.c b.ini ./-x.c

# ---- bash: the completion function as bash calls it, COMPREPLY read back.
bash_complete() {  # bash_complete WORD... (the last one is being completed)
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=(twinscope-cli "$@"); COMP_CWORD=$#
    _twinscope_cli
    printf "%s\n" "${COMPREPLY[@]}"' _ "$docs/bash/twinscope-cli" "$@"
}
same "bash: -" "$options" "$(bash_complete -)"
same "bash: --format" "$formats" "$(bash_complete --format '')"
same "bash: --format=j (three words)" "json" "$(bash_complete --format = j)"
same "bash: --format= (three words)" "$formats" "$(bash_complete --format =)"
same "bash: --lang" "$langs" "$(bash_complete --lang '')"
same "bash: a path" "a.c" "$(bash_complete -q a)"
same "bash: after --" "-x.c" "$(bash_complete -- -)"
# Every option's next word: a file for FILE, the choices for FORMAT and NAME,
# nothing for a number or pattern, and a path after a switch.
while read -r -a words; do
  value=""
  if [[ ${words[-1]} != -* ]]; then
    value=${words[-1]}
    unset 'words[-1]'
  fi
  case "$value" in
    FILE|"") want="$(printf '%s\n' -x.c a.c b.ini)" ;;
    FORMAT) want="$formats" ;;
    FORMAT=FILE) want="$(printf '%s=\n' $formats)" ;;
    NAME) want="$langs" ;;
    *) want="" ;;
  esac
  for name in "${words[@]}"; do
    same "bash: after $name" "$want" "$(bash_complete "$name" '')"
  done
done <<<"$option_lines"

# ---- fish: its own completion engine.
if command -v fish >/dev/null; then
  fish_complete() { fish --no-config -c "source '$docs/fish/twinscope-cli.fish'; complete -C'$1'" | cut -f1; }
  # fish offers the files that begin with "-" too.
  same "fish: -" "$options" "$(fish_complete 'twinscope-cli -' | grep -vx -- -x.c)"
  same "fish: --format" "$formats" "$(fish_complete 'twinscope-cli --format ')"
  same "fish: --lang" "$langs" "$(fish_complete 'twinscope-cli --lang ')"
  same "fish: --settings" "$(printf '%s\n' -x.c a.c b.ini)" "$(fish_complete 'twinscope-cli --settings ')"
  same "fish: -t" "" "$(fish_complete 'twinscope-cli -t ')"
else
  missing="fish"
fi

# ---- zsh: loads, and names the same options.
if command -v zsh >/dev/null; then
  zsh -n "$docs/zsh/_twinscope-cli" || fail "zsh: syntax error"
  zsh_options="$(grep -oE -- "[{',]-{1,2}[a-z0-9][a-z0-9-]*[=+]?" "$docs/zsh/_twinscope-cli" |
                 sed -E "s/^[{',]//; s/[=+]$//" | sort -u)"
  same "zsh: options" "$options" "$zsh_options"
else
  missing="${missing:-} zsh"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures completion checks failed"
  exit 1
fi
if [ -n "${missing:-}" ]; then
  echo "completions: not checked for:$missing (not installed)"
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi
echo "completions: ok"
