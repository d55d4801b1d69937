#!/usr/bin/python3
"""Quantiles at and next to the median for the degrees of freedom where the
start search once failed: every df from 540 to 700 and every tenth df from 10
to 2840, and 2842, at p = 0.5 and p = 0.4999999.

Run once with Debian's python3-mpmath:  /usr/bin/python3 make_median_scan.py
It writes median_scan.tsv next to itself, in the columns of quantiles.tsv
(p_text, df, text, alt, value25), with make_tables.py's rounding of p to
the 64-bit significand, its solver (60 digits, confirmed at 80 and by the
closed form of the tail) and its nine-digit label.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_tables import HERE, p_ext_of, sci, solved, text9  # noqa: E402

P_TEXTS = ["0.5", "0.4999999"]


def degrees_of_freedom():
    return sorted(set(range(540, 701)) | set(range(10, 2841, 10)) | {2842})


def main():
    t0 = time.time()
    rows = []
    for p_text in P_TEXTS:
        p_fr = p_ext_of(p_text)
        for df in degrees_of_freedom():
            x, _, _ = solved(df, p_fr)
            text, alt = text9(x)
            rows.append((p_text, str(df), text, alt, sci(x)))
    with open(os.path.join(HERE, "median_scan.tsv"), "w") as f:
        f.write("#p_text\tdf\ttext\talt\tvalue25\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    print("median_scan.tsv: %d rows, %.1f s" % (len(rows), time.time() - t0))


if __name__ == "__main__":
    main()
