#!/usr/bin/env python3
"""Compares the findings of several duplicate finders on one file list.

    python3 bench/peer-recall.py --list FILES --tool NAME=KIND:REPORT [--tool ...]
                                 [--root DIR] [--dump FILE] [--sample N] [--label TEXT]

KIND is "xml" (the CPD report form, which PMD CPD and `twinscope-cli --format
xml` write), "json" (`twinscope-cli --format json`) or "jscpd" (jscpd's JSON
report; its names are relative to --root). Every finding is a group of line
ranges; ranges in files outside FILES are dropped, and so is a finding left
with fewer than two.

A finding of one tool counts as found by another when one finding of the
other links two different ranges of it, each overlapping at least half of
the lines of the range it stands for (compare-clones.py's rule "own"). For
every ordered pair of tools the share of the first's findings that the second
has is printed, and for each tool the findings that no other tool has. With
--dump, N of those (default 20, spread evenly over the sorted list) are
written with two of their ranges' source lines, to read and classify by hand.
"""

import argparse
import importlib.util
import json
import os
import sys

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("compare_clones", os.path.join(_here, "compare-clones.py"))
cc = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(cc)


def read_jscpd(path, root):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    groups = []
    for d in data.get("duplicates", []):
        ranges = []
        for side in ("firstFile", "secondFile"):
            place = d[side]
            name = place["name"]
            # jscpd appends ":format" to each name.
            if ":" in name and not os.path.exists(os.path.join(root, name)):
                name = name.rsplit(":", 1)[0]
            ranges.append((os.path.join(root, name), place["start"], place["end"]))
        groups.append({"length": d.get("lines", 0), "tokens": d.get("tokens", 0), "ranges": ranges})
    return groups


def read(kind, path, root):
    if kind == "xml":
        return cc.read_cpd(path)
    if kind == "json":
        return cc.read_twinscope(path)
    if kind == "jscpd":
        return read_jscpd(path, root)
    sys.exit("unknown report kind: " + kind)


def within(groups, files):
    kept = []
    for g in groups:
        ranges = []
        for name, first, last in g["ranges"]:
            real = os.path.realpath(name)
            if real in files:
                ranges.append((real, first, last))
        if len(set(ranges)) >= 2:
            kept.append(dict(g, ranges=sorted(set(ranges))))
    return kept


def main():
    ap = argparse.ArgumentParser(description="Recall of several duplicate finders against each other.")
    ap.add_argument("--list", required=True)
    ap.add_argument("--tool", action="append", required=True, help="NAME=KIND:REPORT")
    ap.add_argument("--root", default=".")
    ap.add_argument("--dump")
    ap.add_argument("--sample", type=int, default=20)
    ap.add_argument("--label", default="")
    a = ap.parse_args()

    with open(a.list, encoding="utf-8", errors="surrogateescape") as f:
        files = {os.path.realpath(line.rstrip("\n")) for line in f if line.strip()}
    tools = []
    for tool_arg in a.tool:
        name, rest = tool_arg.split("=", 1)
        kind, path = rest.split(":", 1)
        tools.append((name, within(read(kind, path, a.root), files)))

    prefix = (a.label + ": ") if a.label else ""
    print(prefix + ", ".join("%s %d" % (n, len(g)) for n, g in tools))
    found = {}
    for name, groups in tools:
        for other, theirs in tools:
            if other != name:
                found[name, other] = cc.found(groups, theirs, "own")
                hits = sum(found[name, other])
                print("%s  %-16s found by %-16s %5d/%-5d %5.1f%%"
                      % (prefix, name, other, hits, len(groups), 100.0 * hits / max(1, len(groups))))
    unique = {}
    for name, groups in tools:
        alone = [g for i, g in enumerate(groups)
                 if not any(found[name, other][i] for other, _ in tools if other != name)]
        unique[name] = sorted(alone, key=lambda g: g["ranges"])
        print("%s  %-16s alone: %d" % (prefix, name, len(alone)))

    if a.dump:
        with open(a.dump, "w", encoding="utf-8") as out:
            for name, _ in tools:
                shown = cc.spread(unique[name], a.sample)
                out.write("# %s%s alone: %d, %d shown\n\n" % (prefix, name, len(unique[name]), len(shown)))
                for i, g in enumerate(shown, 1):
                    out.write("## %s %d: %d lines, %d places\n" % (name, i, g.get("length", g.get("lines", 0)), len(g["ranges"])))
                    for r in g["ranges"][:2]:
                        out.write("%s:%d-%d\n%s\n" % (r[0], r[1], r[2], cc.excerpt(r)))
        print("%s  samples written to %s" % (prefix, a.dump))
    return 0


if __name__ == "__main__":
    sys.exit(main())
