#!/usr/bin/python3
"""Whole processes, timed from outside beside their yardsticks: the command
line's --batch on make_batch_lines.py's 20,000 "p df" lines and 20,000
"x df" lines (--upper-tail) against build/bench/boost_batch on the same
lines, the same on the first 400 "p df" lines, and `chisquare 0.05 1`
against bench/print_one.cpp, a C++ program that prints one number.

    bench/whole_process.py [--build DIR] [--pairs N]

Each pair runs the program and its yardstick in turn (after one run of each
that is not counted), standard input from the lines' file, standard output
to /dev/null; a run's time is its CPU time (user + system, the kernel's
account of the reaped child), and the ratio is taken pair by pair so that a
drift of the machine's speed moves both. Printed: the medians of both times
and of the ratios, the smallest and largest ratio, and the ratio wanted.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_once(argv, stdin_path):
    fin = os.open(stdin_path, os.O_RDONLY)
    fout = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, fin, 0),
                                           (os.POSIX_SPAWN_DUP2, fout, 1)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.close(fin)
        os.close(fout)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s: exit status %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return usage.ru_utime + usage.ru_stime, wall


def compare(name, ours, yardstick, stdin_path, pairs, target):
    run_once(ours, stdin_path)
    run_once(yardstick, stdin_path)
    a, b, ratios = [], [], []
    for _ in range(pairs):
        ta, _ = run_once(ours, stdin_path)
        tb, _ = run_once(yardstick, stdin_path)
        a.append(ta)
        b.append(tb)
        # A run shorter than the kernel's accounting tick can read 0.
        ratios.append(ta / tb if tb > 0 else float("inf"))
    ratio = statistics.median(ratios)
    print("%-34s %9.4f s %9.4f s %7.2f  [%5.2f, %5.2f]  <= %.1f  %s"
          % (name, statistics.median(a), statistics.median(b), ratio, min(ratios), max(ratios),
             target, "met" if ratio <= target else "MISSED"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"),
                        help="the build tree (default: build)")
    parser.add_argument("--pairs", type=int, default=11, help="counted pairs (default 11)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    chisquare = os.path.join(build, "chisquare")
    boost = os.path.join(build, "bench", "boost_batch")
    print_one = os.path.join(build, "bench", "print_one")
    for path in (chisquare, boost, print_one):
        if not os.access(path, os.X_OK):
            sys.exit("%s is not built (cmake --build %s --target chisquare boost_batch print_one)"
                     % (path, build))

    with tempfile.TemporaryDirectory() as tmp:
        files = {}
        for key, flag in (("p", []), ("x", ["--x"])):
            files[key] = os.path.join(tmp, key + ".txt")
            with open(files[key], "w") as f:
                subprocess.run([sys.executable, os.path.join(HERE, "make_batch_lines.py")] + flag,
                               stdout=f, check=True)
        files["p400"] = os.path.join(tmp, "p400.txt")
        with open(files["p"]) as f, open(files["p400"], "w") as g:
            g.writelines(f.readlines()[:400])

        print("%-34s %11s %11s %7s  %-14s  %s" % ("whole process (CPU, median of %d)" % args.pairs,
                                                  "chisquare", "yardstick", "ratio", "[min, max]",
                                                  "wanted"))
        compare("--batch, 20,000 \"p df\" lines", [chisquare, "--batch"], [boost], files["p"],
                args.pairs, 0.8)
        compare("--batch --upper-tail, 20,000 \"x df\"", [chisquare, "--batch", "--upper-tail"],
                [boost, "--upper-tail"], files["x"], args.pairs, 0.8)
        compare("--batch, 400 \"p df\" lines", [chisquare, "--batch"], [boost], files["p400"],
                args.pairs, 1.2)
        compare("chisquare 0.05 1 / print_one", [chisquare, "0.05", "1"], [print_one], os.devnull,
                args.pairs * 2, 2.0)


if __name__ == "__main__":
    main()
