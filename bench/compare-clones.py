#!/usr/bin/env python3
"""Compares the clone classes of `twinscope-cli --format json` with the
duplications of a PMD CPD XML report, both read as line ranges.

    python3 bench/compare-clones.py CPD.xml TWINSCOPE.json [--dump FILE] [--sample N]

A CPD duplication counts as found when one twinscope class has two different
copies that overlap two different occurrences of the duplication; a twinscope
class counts as found by CPD the same way round. Two ranges overlap

  - "any":  by at least one line;
  - "half": by at least half the lines of the shorter of the two ranges;
  - "own":  by at least half the lines of the range being looked for
            (bench/peer-recall.py's rule).

A looser count ("touched") only asks that two ranges of a group each overlap
some range of the other side, of any group: CPD pairs each place with one
other, so three copies A, B, C may come as the duplications A-C and B-C,
which twinscope reports as the class A-B-C or A-B.

Prints the recall both ways under both rules, and how many of the twinscope
classes missed have all their copies overlapping each other (a run of
repeating lines against itself, a few lines further on), which CPD never
reports. With --dump, writes N misses of
each side (default 20, spread evenly over the sorted list so that the choice
is the same on every run) with the source lines of two of their ranges, for
reading by hand.
"""

import argparse
import bisect
import json
import sys
import xml.etree.ElementTree as ET
from collections import defaultdict


def read_cpd(path):
    """Duplications as lists of (file, first line, last line), with their tokens."""
    dups = []
    for dup in ET.parse(path).getroot():
        if not dup.tag.endswith("duplication"):
            continue
        occ = []
        for f in dup:
            if f.tag.endswith("file"):
                occ.append((f.get("path"), int(f.get("line")), int(f.get("endline"))))
        dups.append({"tokens": int(dup.get("tokens")), "lines": int(dup.get("lines")), "ranges": occ})
    return dups


def read_twinscope(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    classes = []
    for c in data["classes"]:
        ranges = [(k["file"], k["startLine"], k["endLine"]) for k in c["copies"]]
        renamed = sum(1 for k in c["copies"] if k.get("renamings"))
        self_overlap = all(k.get("overlaps") for k in c["copies"])
        classes.append({"length": c["length"], "ranges": ranges, "renamed": renamed, "self": self_overlap})
    return classes


def overlap(a, b, rule):
    lo, hi = max(a[1], b[1]), min(a[2], b[2])
    common = hi - lo + 1
    if common < 1:
        return False
    if rule == "any":
        return True
    if rule == "own":  # at least half of a's own lines
        return 2 * common >= a[2] - a[1] + 1
    shorter = min(a[2] - a[1] + 1, b[2] - b[1] + 1)
    return 2 * common >= shorter


class RangeIndex:
    """The ranges of one side by file, sorted by first line, to find overlaps."""

    def __init__(self, groups):
        self.by_file = defaultdict(list)
        for gi, g in enumerate(groups):
            for ri, r in enumerate(g["ranges"]):
                self.by_file[r[0]].append((r[1], r[2], gi, ri))
        self.starts = {}
        self.max_len = {}
        for f, lst in self.by_file.items():
            lst.sort()
            self.starts[f] = [x[0] for x in lst]
            self.max_len[f] = max(x[1] - x[0] for x in lst)

    def hits(self, r):
        """(group, range) pairs of the ranges in r's file that touch r."""
        lst = self.by_file.get(r[0])
        if not lst:
            return
        lo = bisect.bisect_left(self.starts[r[0]], r[1] - self.max_len[r[0]])
        hi = bisect.bisect_right(self.starts[r[0]], r[2])
        for first, last, gi, ri in lst[lo:hi]:
            if last >= r[1]:
                yield gi, ri, (r[0], first, last)


def found(groups, other, rule):
    """For each group of one side: whether a group of the other side covers two of its ranges."""
    index = RangeIndex(other)
    result = []
    for g in groups:
        pairs = defaultdict(list)  # other group -> [(my range, its range)]
        for mi, r in enumerate(g["ranges"]):
            for gi, ri, theirs in index.hits(r):
                if overlap(r, theirs, rule):
                    pairs[gi].append((mi, ri))
        ok = False
        for lst in pairs.values():
            for i, (m1, o1) in enumerate(lst):
                if any(m1 != m2 and o1 != o2 for m2, o2 in lst[i + 1:]):
                    ok = True
                    break
            if ok:
                break
        result.append(ok)
    return result


def touched(groups, other):
    """For each group: whether two of its ranges each overlap some range of the other side."""
    index = RangeIndex(other)
    return [sum(1 for r in g["ranges"] if any(True for _ in index.hits(r))) >= 2 for g in groups]


def excerpt(r, limit=40):
    try:
        with open(r[0], encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
    except OSError as e:
        return "  (" + str(e) + ")\n"
    out = []
    last = min(r[2], r[1] + limit - 1)
    for n in range(r[1], last + 1):
        if n - 1 < len(lines):
            out.append("  %6d  %s" % (n, lines[n - 1]))
    if last < r[2]:
        out.append("  ... (%d more lines)" % (r[2] - last))
    return "\n".join(out) + "\n"


def spread(items, n):
    if len(items) <= n:
        return items
    step = len(items) / n
    return [items[int(i * step)] for i in range(n)]


def main():
    ap = argparse.ArgumentParser(description="Recall of twinscope classes against CPD duplications, both ways.")
    ap.add_argument("cpd")
    ap.add_argument("twinscope")
    ap.add_argument("--dump", help="write the sampled misses of both sides with their source lines here")
    ap.add_argument("--sample", type=int, default=20)
    ap.add_argument("--label", default="")
    a = ap.parse_args()

    dups = read_cpd(a.cpd)
    classes = read_twinscope(a.twinscope)
    prefix = (a.label + ": ") if a.label else ""
    print("%sCPD %d duplications, twinscope %d classes (%d with a renamed copy)"
          % (prefix, len(dups), len(classes), sum(1 for c in classes if c["renamed"])))
    results = {}
    for rule in ("any", "half"):
        cpd_found = found(dups, classes, rule)
        ts_found = found(classes, dups, rule)
        results[rule] = (cpd_found, ts_found)
        nc, nt = sum(cpd_found), sum(ts_found)
        print("%s  overlap %-4s: CPD duplications found by twinscope %d/%d (%.1f%%); "
              "twinscope classes found by CPD %d/%d (%.1f%%), missed by CPD %d"
              % (prefix, rule, nc, len(dups), 100.0 * nc / max(1, len(dups)),
                 nt, len(classes), 100.0 * nt / max(1, len(classes)), len(classes) - nt))
    nc, nt = sum(touched(dups, classes)), sum(touched(classes, dups))
    print("%s  touched   : CPD duplications %d/%d (%.1f%%); twinscope classes %d/%d (%.1f%%)"
          % (prefix, nc, len(dups), 100.0 * nc / max(1, len(dups)), nt, len(classes), 100.0 * nt / max(1, len(classes))))
    missed = [c for c, ok in zip(classes, results["any"][1]) if not ok]
    print("%s  twinscope classes missed by CPD whose copies all overlap each other: %d of %d"
          % (prefix, sum(1 for c in missed if c["self"]), len(missed)))

    if a.dump:
        # Misses under the lenient rule: not even one line of overlap on two copies.
        cpd_found, ts_found = results["any"]
        cpd_miss = sorted((d for d, ok in zip(dups, cpd_found) if not ok), key=lambda d: d["ranges"])
        ts_miss = sorted((c for c, ok in zip(classes, ts_found) if not ok), key=lambda c: c["ranges"])
        with open(a.dump, "w", encoding="utf-8") as out:
            out.write("# CPD duplications that twinscope misses: %d, %d shown\n\n" % (len(cpd_miss), min(a.sample, len(cpd_miss))))
            for i, d in enumerate(spread(cpd_miss, a.sample), 1):
                out.write("## C%d  %d tokens, %d lines, %d occurrences\n" % (i, d["tokens"], d["lines"], len(d["ranges"])))
                for r in d["ranges"][:2]:
                    out.write("%s:%d-%d\n%s\n" % (r[0], r[1], r[2], excerpt(r)))
            out.write("# twinscope classes that CPD misses: %d, %d shown\n\n" % (len(ts_miss), min(a.sample, len(ts_miss))))
            for i, c in enumerate(spread(ts_miss, a.sample), 1):
                out.write("## T%d  %d lines, %d copies, %d renamed\n" % (i, c["length"], len(c["ranges"]), c["renamed"]))
                for r in c["ranges"][:2]:
                    out.write("%s:%d-%d\n%s\n" % (r[0], r[1], r[2], excerpt(r)))
        print("%s  misses written to %s" % (prefix, a.dump))
    return 0


if __name__ == "__main__":
    sys.exit(main())
