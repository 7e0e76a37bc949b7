#!/usr/bin/env bash
# Comment stripping under many rules: times twinscope-cli and reports its peak
# memory on generated settings files and inputs.
#
#   bash bench/strip-bench.sh [BUILD_DIR] [CASE...]
#
# Cases (all by default):
#   rules10k   10,001 block rules, 20,000 lines of C-like code
#   rules30k   30,001 block rules, the same lines
#   rules4m    4,000,001 block rules (a settings file of about 100 MB), the same lines
#   comments   10,001 block rules, one 120 KB line holding 10,000 comments
#   appended   10,000 appended and 10,000 whole-line rules, the 20,000 lines
#   mixed      10,000 rules of each kind (whole-line ones at columns 1 to
#              10,000), one 140 KB line holding 5,000 comments of distinct
#              rules and 5,000 of /* */
#   blanks     10,000 appended rules that hold a blank, the comments line
# Generated rules never occur in the input, except those the mixed line uses.
set -euo pipefail

build=${1:-build}
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(rules10k rules30k rules4m comments appended mixed blanks)
cli=$build/cli/twinscope-cli
[ -x "$cli" ] || { echo "no $cli; build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# settings NAME BLOCK APPENDED WHOLE [SPREAD [BLANK]]: that many generated
# rules of each kind; whole-line rules at columns 1 to SPREAD (default 40);
# with BLANK 1 the appended markers hold a blank.
settings() {
    awk -v block="$2" -v appended="$3" -v whole="$4" -v spread="${5:-40}" -v blank="${6:-0}" 'BEGIN {
        print "[CONFIG]\nMINLINES=5\n[Language]\nNATURAL=N\n[BlockComment]\nC=/* */"
        for (i = 0; i < block; i++) printf "R%d=<%d@ @%d>\n", i, i, i
        print "[AppendedComment]\nCPP=//"
        for (i = 0; i < appended; i++) if (blank) printf "A%d=! %d\n", i, i; else printf "A%d=!%d!\n", i, i
        print "[WholeLineComment]"
        for (i = 0; i < whole; i++) printf "W%d=~%d\t%d\n", i, i, i % spread + 1
    }' > "$work/$1.ini"
}

awk 'BEGIN {
    for (i = 0; i < 20000; i++) {
        if (i % 7 == 0) printf "    x%d = f(%d); /* note %d */ y = 2; // tail\n", i % 50, i % 13, i
        else printf "    v%d = g(v%d, %d);\n", i % 40, i % 30, i % 11
    }
}' > "$work/lines.c"
awk 'BEGIN {
    print "int a;"
    for (i = 0; i < 10000; i++) printf "a%d /*c*/ ", i % 10
    print ""
    print "int b;"
}' > "$work/comments.c"
awk 'BEGIN {
    print "int a;"
    for (i = 0; i < 5000; i++) printf "a /*c*/ <%d@x@%d> !%d@ ", i, i, i
    print ""
    print "int b;"
}' > "$work/mixed.c"

run() {
    local name=$1 ini=$2 input=$3
    local log="$work/$name.time"
    local status=0
    /usr/bin/time -v "$cli" -q --settings "$work/$ini.ini" -t 5 "$work/$input" \
        > /dev/null 2> "$log" || status=$?
    if [ "$status" -ge 2 ]; then
        echo "$name: twinscope-cli failed (status $status):" >&2
        head -3 "$log" >&2
    fi
    local secs kb
    secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log")
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
    printf '%-10s %12s wall  %8d MB peak\n' "$name" "$secs" $((kb / 1024))
}

echo "$(nproc) cores; $cli"
for c in "${cases[@]}"; do
    case $c in
        rules10k) settings r10k 10000 0 0; run rules10k r10k lines.c ;;
        rules30k) settings r30k 30000 0 0; run rules30k r30k lines.c ;;
        rules4m) settings r4m 4000000 0 0; run rules4m r4m lines.c ;;
        comments) settings r10k 10000 0 0; run comments r10k comments.c ;;
        appended) settings app 0 10000 10000; run appended app lines.c ;;
        mixed) settings mix 10000 10000 10000 10000; run mixed mix mixed.c ;;
        blanks) settings blk 0 10000 0 40 1; run blanks blk comments.c ;;
        *) echo "unknown case $c" >&2; exit 1 ;;
    esac
done
