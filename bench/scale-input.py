#!/usr/bin/env python3
"""Writes a tree of about LINES lines of real code with realistic duplication.

    python3 bench/scale-input.py LIST LINES DIR [SEED]

LIST names the source files, one a line (bench/peers.sh's corpus list, say).
Round 0 writes each file as it is; every later round writes each file again,
changed as copied code is changed: each identifier is renamed with a chance
of one in ten (the same new name all through that copy), and one line in
forty is swapped with the next. So a later copy shares runs of lines with
its original, broken where a renamed name or a swap falls, rather than being
one whole copy of it. The same LIST, LINES and SEED give the same tree.

Pieces of rounds are written in parallel, one process a core; DIR/rN holds
round N.
"""
import multiprocessing
import os
import random
import re
import sys

IDENTIFIER = re.compile(rb"[A-Za-z_][A-Za-z0-9_]*")
KEEP = {
    w.encode()
    for w in "if else for while do switch case default break continue return goto "
    "int char long short unsigned signed void const static struct union enum "
    "typedef sizeof extern inline volatile register auto float double bool "
    "true false nullptr class template typename namespace using public private "
    "protected virtual override final this new delete operator define include "
    "ifdef ifndef endif elif undef pragma".split()
}


def changed_copy(data, rng, tag):
    names = {}

    def rename(match):
        word = match.group(0)
        if word in KEEP:
            return word
        new = names.get(word)
        if new is None:
            new = word + tag if rng.random() < 0.1 else word
            names[word] = new
        return new

    lines = IDENTIFIER.sub(rename, data).split(b"\n")
    for i in range(len(lines) - 1):
        if rng.random() < 0.025:
            lines[i], lines[i + 1] = lines[i + 1], lines[i]
    return b"\n".join(lines)


def write_piece(job):
    files, first, round_no, out, seed = job
    written = 0
    for index, path in enumerate(files, first):
        with open(path, "rb") as f:
            data = f.read()
        if round_no > 0:
            rng = random.Random(f"{seed}:{round_no}:{index}")
            data = changed_copy(data, rng, b"_r%d" % round_no)
        target = os.path.join(out, "r%d" % round_no, "f%06d%s" % (index, os.path.splitext(path)[1]))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        written += data.count(b"\n")
    return written


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__.strip().splitlines()[2].strip())
    list_path, lines, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    seed = sys.argv[4] if len(sys.argv) == 5 else "7"
    with open(list_path) as f:
        files = [line.rstrip("\n") for line in f if line.strip()]
    counts = []
    for path in files:
        with open(path, "rb") as f:
            counts.append(f.read().count(b"\n"))
    per_round = sum(counts)
    if per_round == 0:
        sys.exit("no lines in the files of " + list_path)
    rounds = max(1, -(-lines // per_round))
    # The last round takes only the files that bring the tree to LINES.
    last, left = 0, lines - (rounds - 1) * per_round
    while last < len(files) and left > 0:
        left -= counts[last]
        last += 1
    piece = 200
    jobs = [(files[i:min(i + piece, len(files) if r < rounds - 1 else last)], i, r, out, seed)
            for r in range(rounds) for i in range(0, len(files) if r < rounds - 1 else last, piece)]
    with multiprocessing.Pool() as pool:
        total = sum(pool.imap_unordered(write_piece, jobs))
    print(f"{total} lines in {rounds} rounds of {len(files)} files")


if __name__ == "__main__":
    main()
