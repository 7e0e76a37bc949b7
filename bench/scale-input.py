#!/usr/bin/env python3
"""Writes a tree of about LINES lines of real code with realistic duplication.

    python3 bench/scale-input.py LIST LINES DIR [SEED]

LIST names the source files, one a line. The tree is written in rounds: round
0 is every file as it is, each later round every file again (the last round
only the first files, up to LINES), so the tree grows by whole copies of the
list. What keeps the duplication about what round 0 has by itself, at every
size, is how a later round is changed:

- Every round has its own names. In round R each identifier (keywords aside)
  is renamed to NAME_rR with a chance of nine in ten, decided once for the
  whole round by a hash of the seed, R and the name. So round R is the list
  under other names: its files repeat each other as round 0's do (an equal
  block in two files stays equal in both), but a line of it equals a line of
  another round only where all its names escaped renaming, and hardly ever
  a run of such lines that is long enough to count.
- Some code is copied from round to round. In each file of round R, stretches
  of 8 to 60 lines (about 3% of the lines) keep the names of round R-1, so
  they repeat a stretch of the previous round, and are edited as copied code
  is: a line in 25 of such a stretch takes round R's names, a line in 40 is
  swapped with the next. These copies (and their originals) add a few percent
  of duplicated lines, broken by small gaps, at any number of rounds.

The same LIST, LINES and SEED give the same tree. Each job writes every round
of a piece of the files, one process a core, so each file is split into names
once; DIR/rN holds round N. A file that cannot be read is left out.
"""
import multiprocessing
import os
import random
import re
import sys
import zlib

# A capturing split: the odd pieces of a line are its identifiers.
PIECES = re.compile(rb"([A-Za-z_][A-Za-z0-9_]*)")
KEEP = {
    w.encode()
    for w in "if else for while do switch case default break continue return goto "
    "int char long short unsigned signed void const static struct union enum "
    "typedef sizeof extern inline volatile register auto float double bool "
    "true false nullptr class template typename namespace using public private "
    "protected virtual override final this new delete operator define include "
    "ifdef ifndef endif elif undef pragma defined".split()
}
RENAMED_PER_1000 = 900
COPIED_SHARE = 0.03
COPY_LENGTHS = (8, 60)
EDITED_LINE = 1 / 25
SWAPPED_LINE = 1 / 40


def round_names(vocabulary, round_no, seed):
    """The names round ROUND_NO gives the words of VOCABULARY (only those it renames)."""
    if round_no == 0:
        return {}
    salt = b"%s:%d:" % (seed.encode(), round_no)
    tag = b"_r%d" % round_no
    return {
        word: word + tag
        for word in vocabulary
        if zlib.crc32(salt + word) % 1000 < RENAMED_PER_1000
    }


def copy_of(lines, names, previous, rng):
    """One file of a round: LINES (each a list of pieces) under NAMES, with stretches under PREVIOUS."""
    out = []
    start_chance = COPIED_SHARE / (sum(COPY_LENGTHS) / 2)
    left = 0  # lines still to copy from the previous round
    for pieces in lines:
        if left == 0 and rng.random() < start_chance:
            left = rng.randint(*COPY_LENGTHS)
        use = names
        if left > 0:
            left -= 1
            if rng.random() >= EDITED_LINE:
                use = previous
        out.append(b"".join(map(use.get, pieces, pieces)))
        if left > 0 and len(out) >= 2 and rng.random() < SWAPPED_LINE:
            out[-1], out[-2] = out[-2], out[-1]
    return b"\n".join(out)


def write_piece(job):
    files, first, rounds, last, out, seed = job
    texts = []
    vocabulary = set()
    for path in files:
        try:
            with open(path, "rb") as f:
                lines = [PIECES.split(line) for line in f.read().split(b"\n")]
        except OSError:
            lines = None
        texts.append(lines)
        for pieces in lines or ():
            vocabulary.update(pieces[1::2])
    vocabulary -= KEEP
    written = 0
    previous = {}
    for round_no in range(rounds):
        names = round_names(vocabulary, round_no, seed)
        folder = os.path.join(out, "r%d" % round_no)
        os.makedirs(folder, exist_ok=True)
        for index, (path, lines) in enumerate(zip(files, texts), first):
            if lines is None or (round_no == rounds - 1 and index >= last):
                continue
            if round_no == 0:
                data = b"\n".join(b"".join(pieces) for pieces in lines)
            else:
                rng = random.Random(f"{seed}:{round_no}:{index}")
                data = copy_of(lines, names, previous, rng)
            target = os.path.join(folder, "f%06d%s" % (index, os.path.splitext(path)[1]))
            with open(target, "wb") as f:
                f.write(data)
            written += data.count(b"\n")
        previous = names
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
        try:
            with open(path, "rb") as f:
                counts.append(f.read().count(b"\n"))
        except OSError:
            counts.append(0)
    per_round = sum(counts)
    if per_round == 0:
        sys.exit("no lines in the files of " + list_path)
    rounds = max(1, -(-lines // per_round))
    # The last round takes only the files that bring the tree to LINES.
    last, left = 0, lines - (rounds - 1) * per_round
    while last < len(files) and left > 0:
        left -= counts[last]
        last += 1
    piece = 50
    jobs = [(files[i:i + piece], i, rounds, last, out, seed) for i in range(0, len(files), piece)]
    # The biggest jobs first, so that no long one starts last.
    jobs.sort(key=lambda job: -sum(counts[job[1]:job[1] + piece]))
    with multiprocessing.Pool() as pool:
        total = sum(pool.imap_unordered(write_piece, jobs))
    print(f"{total} lines in {rounds} rounds of {len(files)} files")


if __name__ == "__main__":
    main()
