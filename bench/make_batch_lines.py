#!/usr/bin/python3
"""Batch inputs for timing whole processes: 20,000 lines "p df" (p
log-uniform from 1e-300 to 0.5 for three quarters of them, uniform from 0.5
to 0.999999 for the rest; df log-uniform from 1 to 1e7), or with --x the
same number of "x df" lines (x the 9-digit upper quantile of such a p, so
that the tails asked for span the same range). Fixed seed: the same lines
every run.

    bench/make_batch_lines.py > p_lines.txt
    bench/make_batch_lines.py --x > x_lines.txt
"""

import math
import random
import sys

SEED = 14
LINES = 20000


def draw(rng):
    if rng.random() < 0.75:
        p = math.exp(rng.uniform(math.log(1e-300), math.log(0.5)))
    else:
        p = rng.uniform(0.5, 0.999999)
    df = max(1, min(10 ** 7, round(math.exp(rng.uniform(0, math.log(1e7))))))
    return p, df


def rough_upper_quantile(p, df):
    """Wilson and Hilferty's cube, with the normal quantile of A&S 26.2.23;
    only to place x where the tail is about p."""
    t = min(p, 1 - p)
    w = math.sqrt(-2 * math.log(t))
    z = w - (2.515517 + 0.802853 * w + 0.010328 * w * w) / (
        1 + 1.432788 * w + 0.189269 * w * w + 0.001308 * w ** 3)
    if p > 0.5:
        z = -z
    c = 2 / (9 * df)
    cube = 1 - c + z * math.sqrt(c)
    return df * cube ** 3 if cube > 0 else df * 1e-3


def main():
    rng = random.Random(SEED)
    as_x = "--x" in sys.argv[1:]
    out = sys.stdout
    for _ in range(LINES):
        p, df = draw(rng)
        if as_x:
            out.write("%.9g %d\n" % (rough_upper_quantile(p, df), df))
        else:
            out.write("%.9g %d\n" % (p, df))


if __name__ == "__main__":
    main()
