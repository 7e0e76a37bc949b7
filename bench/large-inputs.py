#!/usr/bin/env python3
"""Writes the large inputs of the README's "Large inputs" figures.

    python3 bench/large-inputs.py DIR

DIR/blocks12.c   1,000,000 C-like lines, a fifth of them in repeated 12-line blocks
DIR/pool8.c      1,000,000 lines of 8-line blocks drawn from a pool of 3,000
DIR/zeros5m.txt  a listing whose first line number has 5,000,000 leading zeros
DIR/zeros1m.txt  the same with 1,000,000 leading zeros
"""
import os
import random
import sys


def blocks12(path, lines=1_000_000):
    rng = random.Random(7)
    blocks = [[f"    x{b}_{j} = g(x{b}_{j - 1}, {j});" for j in range(12)] for b in range(2000)]
    with open(path, "w") as out:
        written = 0
        while written < lines:
            if rng.random() < 0.2 / 12 * 5:
                for line in rng.choice(blocks):
                    out.write(line + "\n")
                written += 12
            else:
                out.write(f"    y{written} = h({rng.randrange(1000)});\n")
                written += 1


def pool8(path, lines=1_000_000):
    # The generator of tests/gui/LargeInputTest.cpp.
    state = 12345
    written = 0
    with open(path, "w") as out:
        while written < lines:
            state = (state * 1103515245 + 12345) % 2**32
            block = (state >> 8) % 3000
            for j in range(8):
                if written >= lines:
                    break
                out.write(f"  v{block}_{j} = f({j});\n")
                written += 1
            if written < lines:
                out.write(f"unique_{written}();\n")
                written += 1


def zeros(path, count):
    with open(path, "w") as out:
        out.write("0" * count + "1 a\n")
        for i in range(2, 200):
            out.write(f"{i} line {i % 37};\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    blocks12(os.path.join(folder, "blocks12.c"))
    pool8(os.path.join(folder, "pool8.c"))
    zeros(os.path.join(folder, "zeros5m.txt"), 5_000_000)
    zeros(os.path.join(folder, "zeros1m.txt"), 1_000_000)


if __name__ == "__main__":
    main()
