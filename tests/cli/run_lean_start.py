#!/usr/bin/python3
"""The command's start: what it maps and where it finds the arbiter.

    run_lean_start.py PROGRAM

PROGRAM is the built chisquare with libchisquare-arbiter.so beside it. A
one-value answer the fast phase certifies maps neither the toolkit nor Arb,
FLINT or GMP (the dynamic loader's own account, LD_DEBUG=files); 30 digits
need the arbiter, whose module is then opened and answers (the documented
example). A copy of the program alone in a folder of its own still gives
the fast answers, and for 30 digits says it cannot load the module, where
it looked and why, with status 1; the same for a file in the module's place
that is no shared object.
"""

import os
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 60
MODULE = "libchisquare-arbiter.so"
THIRTY = "3.84145882069412595836137543736\n"
NOT_LOADED = "chisquare: 精密な計算のモジュールを読み込めません ("
# Libraries the plain command must not map.
HEAVY = ("libQt6", "libflint", "libgmp", "libmpfr", "libntl", "libicu", "libX11", "libxcb")


def run(program, args, stdin="", extra=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "QT_", "LD_"))}
    env.pop("DISPLAY", None)
    env["LC_ALL"] = "C.UTF-8"
    env.update(extra or {})
    p = subprocess.run([program] + args, input=stdin.encode(), capture_output=True, env=env,
                       timeout=TIMEOUT)
    return p.stdout.decode(), p.stderr.decode(), p.returncode


def loaded_files(err):
    """The files the dynamic loader opened, from LD_DEBUG=files."""
    files = set()
    for line in err.splitlines():
        if "file=" in line and ("generating link map" in line or "dynamically loaded" in line):
            files.add(os.path.basename(line.split("file=", 1)[1].split()[0]))
    return files


def check(name, got, want):
    problems = []
    if got[0] != want[0]:
        problems.append("standard output %r, expected %r" % (got[0], want[0]))
    if not want[1](got[1]):
        problems.append("standard error %r" % got[1])
    if got[2] != want[2]:
        problems.append("exit status %d, expected %d" % (got[2], want[2]))
    print("%-52s %s" % (name, "ok" if not problems else "FAILED"))
    for p in problems:
        print("    " + p)
    return len(problems) > 0


def main():
    program = os.path.abspath(sys.argv[1])
    failures = 0

    # What the loader maps, for the plain answer and for 30 digits.
    out, err, status = run(program, ["0.05", "1"], extra={"LD_DEBUG": "files"})
    files = loaded_files(err)
    heavy = sorted(f for f in files if f.startswith(HEAVY) or f == MODULE)
    failures += check("0.05 1 maps no toolkit, no Arb, no module", (out, "", status),
                      ("3.84145882\n", lambda e: not heavy and bool(files), 0))
    if heavy:
        print("    mapped: " + " ".join(heavy))
    out, err, status = run(program, ["--digits", "30", "0.05", "1"], extra={"LD_DEBUG": "files"})
    files = loaded_files(err)
    failures += check("--digits 30 opens the module and answers", (out, "", status),
                      (THIRTY, lambda e: MODULE in files and any(f.startswith("libflint") for f in files), 0))

    with tempfile.TemporaryDirectory() as folder:
        alone = os.path.join(folder, "chisquare")
        shutil.copy2(program, alone)
        installed_place = os.path.join(folder, "..", "lib", "chisquare", "modules", MODULE)
        missing = NOT_LOADED + installed_place + ": cannot open shared object file"
        cases = [
            ("alone: the fast answer needs no module", ["0.05", "1"], "",
             ("3.84145882\n", lambda e: e == "", 0)),
            ("alone: 30 digits, the module missing", ["--digits", "30", "0.05", "1"], "",
             ("", lambda e: e.startswith(missing) and e.endswith(")\n") and e.count("\n") == 1, 1)),
            ("alone: batch of 30 digits, said once", ["--batch", "--digits", "30"],
             "0.05 1\n0.01 1\n", ("", lambda e: e.startswith(missing) and e.count("\n") == 1, 1)),
        ]
        for name, args, stdin, want in cases:
            failures += check(name, run(alone, args, stdin), want)

        # Something in the module's place that is not one: its own reason.
        beside = os.path.join(folder, MODULE)
        with open(beside, "w") as f:
            f.write("not a shared object\n")
        failures += check("alone: a broken module beside it", run(alone, ["--digits", "30", "0.05", "1"]),
                          ("", lambda e: e.startswith(NOT_LOADED + beside + ":") and e.endswith(")\n"), 1))

    print("%d failed" % failures)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
