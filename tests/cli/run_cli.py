#!/usr/bin/python3
"""The program on the command line, run as a user runs it: each case starts
the real executable in a process of its own, with no display (DISPLAY and
WAYLAND_DISPLAY unset), gives it arguments and standard input, and checks
standard output, standard error and the exit status.

    run_cli.py GROUP PATH/TO/chisquare REFERENCE_DIR VERSION

GROUP is one of
    arguments     the table CASES below: P DF, --upper-tail, --table with
                  lists, refusals, errors, the command line's own mistakes
    batch         --batch over a whole input, and line by line: each answer
                  read before the next line is written
    table         the default --table against the mpmath table, and rows
                  written while later ones are still being computed
    window_start  no arguments where no window can open: one line and
                  status 1, not an abort; on the offscreen platform the
                  window opens as before
    plot          --plot FILE beside each one-value form: the value, and an
                  SVG that parses or a PNG of the picture's size
    streams       standard output that cannot be written (/dev/full, a
                  closed pipe) and standard input that cannot be read
    trust         closed standard streams, pictures that cannot be written
                  with the old file intact, the toolkit's options refused,
                  resource limits
    digits        --digits N with every form (30, 50, 1 and 100 digits),
                  in tables, and its refusals
    real_df       real df 0.001 to 1e12: quantiles, tails, densities, rows
                  beside rounding midpoints, the comma locale, tables
    log_forms     --log and --log-p far below the extended range, round
                  trips through the tail at a 30-digit quantile
    near_midpoints every row of the near-midpoint tables (exact answers
                  1e-20 to 1e-13 from a 9-digit rounding midpoint)
    huge_df       df 1e25 to 1e4000 (huge_df_rows.tsv): quantiles, tails,
                  densities, far tails in logarithms, errors below the range

Expected values are the documented examples and rows of the mpmath tables
in REFERENCE_DIR (quantiles.tsv: critical values, cdf.tsv: P(X > x),
cli_forms.tsv: the forms above, near_midpoint_*.tsv),
never the program's own output. LOCPATH, if set, holds the de_DE.UTF-8
locale for the cases with a comma as the decimal separator; Qt itself
takes the separator from LC_ALL.
"""

import decimal
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FAULT = "設定された値が不適切です"
OVERFLOW = "Floating point overflow."
Q_TOO_SMALL = "上側確率が小さすぎて表示できません."
P_TOO_SMALL = "下側確率が小さすぎて表示できません."
UNDERFLOW = "限界値が小さすぎて表示できません."
# What cli_cases.tsv names the errors of its rows.
ERRORS = {"too_small": None, "underflow": UNDERFLOW}
USAGE_START = "使い方: chisquare"
TIMEOUT = 60  # seconds for any one run
DEFAULT_DF = [str(df) for df in list(range(1, 31)) + [40, 50, 60, 70, 80, 90, 100]]
DEFAULT_P = ["0.995", "0.99", "0.975", "0.95", "0.9", "0.1", "0.05", "0.025", "0.01", "0.005"]
COMMA = {"LC_ALL": "de_DE.UTF-8"}


class Usage:
    """Standard error of a wrong command line: a first line naming the
    mistake (containing `fragment`), then the usage."""

    def __init__(self, fragment):
        self.fragment = fragment

    def check(self, err):
        lines = err.split("\n")
        return (lines[0].startswith("chisquare: ") and self.fragment in lines[0]
                and len(lines) > 2 and lines[1].startswith(USAGE_START))

    def __repr__(self):
        return "a line with %r, then the usage" % self.fragment


def cases(version):
    """(name, arguments, standard input, environment, standard output,
    standard error, exit status); standard error is either the exact text
    or a Usage."""
    return [
        # The documented examples, each as the window shows it.
        ("0.05 1", ["0.05", "1"], "", {}, "3.84145882\n", "", 0),
        ("0.01 1: ninth digit 0 dropped", ["0.01", "1"], "", {}, "6.6348966\n", "", 0),
        ("0.05 10", ["0.05", "10"], "", {}, "18.3070381\n", "", 0),
        ("0.05 100", ["0.05", "100"], "", {}, "124.342113\n", "", 0),
        ("0.95 1: small fixed", ["0.95", "1"], "", {}, "0.00393214\n", "", 0),
        ("0.999 1: scientific", ["0.999", "1"], "", {}, "1.57079715E-6\n", "", 0),
        ("0.05 2842: last before overflow", ["0.05", "2842"], "", {}, "2967.13589\n", "", 0),
        # -2 ln p for p = 0.9999999999999 itself (mpmath: 2.0000000000001E-13);
        # its nearest extended value, 1 - p wrong in the 7th digit, gave
        # 1.99999956E-13.
        ("p just below 1", ["0.9999999999999", "2"], "", {}, "2E-13\n", "", 0),
        ("df in hexadecimal", ["0.05", "$A"], "", {}, "18.3070381\n", "", 0),
        ("comma locale", ["0,05", "1"], "", COMMA, "3,84145882\n", "", 0),
        ("comma locale, scientific", ["0,999", "1"], "", COMMA, "1,57079715E-6\n", "", 0),
        ("no X connection for the command line",
         ["0.05", "1"], "", {"DISPLAY": "DEAD", "QT_QPA_PLATFORM": "xcb"}, "3.84145882\n", "", 0),
        # Refused input: the window's message, status 2.
        ("p 0", ["0", "1"], "", {}, "", FAULT + "\n", 2),
        ("p 1", ["1", "1"], "", {}, "", FAULT + "\n", 2),
        ("p abc", ["abc", "1"], "", {}, "", FAULT + "\n", 2),
        ("negative p is a value, not an option", ["-0.1", "5"], "", {}, "", FAULT + "\n", 2),
        ("negative df is a value, not an option", ["0.05", "-3"], "", {}, "", FAULT + "\n", 2),
        ("df 0", ["0.05", "0"], "", {}, "", FAULT + "\n", 2),
        ("df 2,5 in a point locale", ["0.05", "2,5"], "", {}, "", FAULT + "\n", 2),
        ("comma locale refuses a point", ["0.05", "1"], "", COMMA, "", FAULT + "\n", 2),
        ("p below the smallest normal number", ["3.3e-4932", "1"], "", {}, "", FAULT + "\n", 2),
        ("two-sided alpha whose half is below it", ["--two-sided", "6e-4932", "1"], "", {}, "",
         FAULT + "\n", 2),
        ("lower p 1", ["--lower", "1", "5"], "", {}, "", FAULT + "\n", 2),
        ("lower tail x -1", ["--lower-tail", "-1", "5"], "", {}, "", FAULT + "\n", 2),
        # P(X > x); the values come from cdf.tsv (see upper_tail_cases).
        ("upper tail x 0", ["--upper-tail", "0", "1"], "", {}, "1\n", "", 0),
        ("upper tail x -1", ["--upper-tail", "-1", "1"], "", {}, "", FAULT + "\n", 2),
        ("upper tail x abc", ["--upper-tail", "abc", "1"], "", {}, "", FAULT + "\n", 2),
        ("upper tail df 0", ["--upper-tail", "1", "0"], "", {}, "", FAULT + "\n", 2),
        # exp(-x/2) at x = 1e6 is far below the smallest extended number.
        ("upper tail below the extended range",
         ["--upper-tail", "1e6", "1"], "", {}, "", Q_TOO_SMALL + "\n", 1),
        # Tables with lists; the cells are documented examples or, typed in
        # from quantiles.tsv, 0.05 df 2, 0.01 df 2, 0.01 df 100, 0.999 df 10.
        ("table with lists", ["--table", "--df", "1,2,100", "--p", "0.05,0.01"], "", {},
         "df\t0.05\t0.01\n1\t3.84145882\t6.6348966\n2\t5.99146455\t9.21034037\n"
         "100\t124.342113\t135.806723\n", "", 0),
        ("table with a range", ["--table", "--df", "1-2", "--p", "0.05"], "", {},
         "df\t0.05\n1\t3.84145882\n2\t5.99146455\n", "", 0),
        ("table, comma locale", ["--table", "--df", "1", "--p", "0,05;0,01"], "", COMMA,
         "df\t0,05\t0,01\n1\t3,84145882\t6,6348966\n", "", 0),
        ("csv keeps the point in a comma locale",
         ["--table", "--csv", "--df", "1;10", "--p", "0,05 0,999"], "", COMMA,
         "df,0.05,0.999\n1,3.84145882,1.57079715E-6\n10,18.3070381,1.47874346\n", "", 0),
        # From cli_cases.tsv: the lower critical values of 1e-4000 (below the
        # range for df 1) and of 0.05.
        ("failed cells empty, the reason once per df",
         ["--table", "--lower", "--df", "1,2", "--p", "1e-4000,0.05,1e-4000"], "", {},
         "df\t1E-4000\t0.05\t1E-4000\n1\t\t0.00393214\t\n2\t2E-4000\t0.102586589\t2E-4000\n",
         "df 1: " + UNDERFLOW + "\n", 0),
        ("table refuses df 0, naming --df", ["--table", "--df", "0-3"], "", {}, "",
         "chisquare: --df: " + FAULT + "\n", 2),
        ("table refuses a backward range", ["--table", "--df", "5-3"], "", {}, "",
         "chisquare: --df: " + FAULT + "\n", 2),
        ("table refuses p 1.5, naming --p", ["--table", "--p", "0.05,1.5"], "", {}, "",
         "chisquare: --p: " + FAULT + "\n", 2),
        ("table refuses an empty --p", ["--table", "--p", ""], "", {}, "",
         "chisquare: --p: " + FAULT + "\n", 2),
        ("table refuses a point in a comma locale", ["--table", "--p", "0.05"], "", COMMA,
         "", "chisquare: --p: " + FAULT + "\n", 2),
        # The command line itself.
        ("version", ["--version"], "", {}, "chisquare %s\n" % version, "", 0),
        ("unknown option", ["--frobnicate"], "", {}, "", Usage("--frobnicate"), 2),
        ("unknown short option", ["-x", "1"], "", {}, "", Usage("-x"), 2),
        ("one argument", ["0.05"], "", {}, "", Usage(""), 2),
        ("three arguments", ["0.05", "1", "2"], "", {}, "", Usage(""), 2),
        ("upper tail with one argument", ["--upper-tail", "1"], "", {}, "", Usage(""), 2),
        ("batch with an argument", ["--batch", "0.05"], "", {}, "", Usage(""), 2),
        ("two modes", ["--batch", "--table"], "", {}, "", Usage("--batch"), 2),
        ("two forms", ["--lower", "--upper-tail", "1", "1"], "", {}, "", Usage("--lower"), 2),
        ("table with a tail form", ["--table", "--upper-tail"], "", {}, "", Usage("--table"), 2),
        ("plot with batch", ["--plot", "a.svg", "--batch"], "", {}, "", Usage("--plot"), 2),
        ("--df without --table", ["--df", "1", "0.05", "1"], "", {}, "", Usage("--table"), 2),
        ("--df without its list", ["--table", "--df"], "", {}, "", Usage("--df"), 2),
    ]


def base_env():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_NUMERIC", "LANG"):
        env.pop(name, None)
    env["LC_ALL"] = "C.UTF-8"
    return env


def dead_display():
    """A display number where no X server runs: no socket file, no lock file
    and no abstract socket of that number."""
    try:
        with open("/proc/net/unix") as f:
            abstract = f.read()
    except OSError:
        abstract = ""
    for n in range(4711, 4811):
        if (not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n)
                and "@/tmp/.X11-unix/X%d\n" % n not in abstract):
            return ":%d" % n
    raise RuntimeError("no free display number")


def env_for(extra):
    env = base_env()
    for name, value in extra.items():
        env[name] = dead_display() if value == "DEAD" else value
    return env


def run(program, args, stdin="", extra=None):
    p = subprocess.run([program] + args, input=stdin.encode(), capture_output=True,
                       env=env_for(extra or {}), timeout=TIMEOUT)
    return p.stdout.decode(), p.stderr.decode(), p.returncode


def nine_digits(value):
    """The calculator's format of a value from a reference table: rounded
    half up to 9 significant digits, trailing zeros dropped, fixed from
    0.0001 up to below 1e9, else d.ddddE-n."""
    d = decimal.Decimal(value)
    if d == 0:
        return "0"
    exp = d.adjusted()
    digits = d.scaleb(8 - exp).quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP)
    if digits >= 10 ** 9:  # rounded up to the next power of ten
        digits //= 10
        exp += 1
    text = str(int(digits)).rstrip("0") or "0"
    if -4 <= exp < 9:
        if exp < 0:
            return "0." + "0" * (-exp - 1) + text
        whole, frac = text[:exp + 1].ljust(exp + 1, "0"), text[exp + 1:]
        return whole + ("." + frac if frac else "")
    mantissa = text[0] + ("." + text[1:] if len(text) > 1 else "")
    return "%sE%d" % (mantissa, exp)


def upper_tail_cases(reference_dir):
    """--upper-tail against Q = P(X > x) of cdf.tsv, for rows in each of the
    number formats: fixed, small fixed and scientific."""
    wanted = [("1", "3.84146"), ("1", "3.84145882"), ("2", "2"), ("10", "29.5883"),
              ("1", "64.4305"), ("100", "256.635"), ("2842", "2967.14")]
    rows = {}
    with open(os.path.join(reference_dir, "cdf.tsv")) as f:
        for line in f:
            if line.startswith("#"):
                continue
            df, x, _, q = line.rstrip("\n").split("\t")
            rows[(df, x)] = q
    out = []
    for df, x in wanted:
        text = nine_digits(rows[(df, x)])
        out.append(("upper tail x %s df %s" % (x, df), ["--upper-tail", x, df], "", {},
                    text + "\n", "", 0))
    return out


def engine_cases(reference_dir):
    """Every row of cli_cases.tsv (mpmath): the forms and ranges where the
    window gives no answer, each as its own command."""
    out = []
    with open(os.path.join(reference_dir, "cli_cases.tsv")) as f:
        for line in f:
            if line.startswith("#"):
                continue
            form, first, df, answer = line.rstrip("\n").split("\t")
            args = ([] if form == "value" else ["--" + form.replace("_", "-")]) + [first, df]
            if answer == "too_small":
                want = ("", (Q_TOO_SMALL if form == "upper_tail" else P_TOO_SMALL) + "\n", 1)
            elif answer == "underflow":
                want = ("", UNDERFLOW + "\n", 1)
            else:
                want = (answer.replace(" ", "\t") + "\n", "", 0)
            out.append(("%s %s %s" % (form, first, df), args, "", {}) + want)
    return out


def check_case(program, case):
    name, args, stdin, extra, want_out, want_err, want_status = case
    out, err, status = run(program, args, stdin, extra)
    problems = []
    if out != want_out:
        problems.append("standard output %r, expected %r" % (out, want_out))
    if isinstance(want_err, Usage):
        if not want_err.check(err):
            problems.append("standard error %r, expected %r" % (err, want_err))
    elif want_err is not None and err != want_err:
        problems.append("standard error %r, expected %r" % (err, want_err))
    if status != want_status:
        problems.append("exit status %d, expected %d" % (status, want_status))
    return name, problems


def group_arguments(program, reference_dir, version):
    failures = 0
    for case in cases(version) + upper_tail_cases(reference_dir) + engine_cases(reference_dir):
        name, problems = check_case(program, case)
        print("%-52s %s" % (name, "ok" if not problems else "FAILED"))
        for problem in problems:
            print("    " + problem)
        failures += bool(problems)
    # --help: standard output, every option by name, status 0.
    out, err, status = run(program, ["--help"])
    missing = [o for o in ("--batch", "--lower", "--upper-tail", "--lower-tail", "--two-sided",
                           "--table", "--df", "--p", "--csv", "--plot", "--distribution",
                           "--help", "--version") if o not in out]
    ok = status == 0 and err == "" and out.startswith(USAGE_START) and not missing
    print("%-52s %s" % ("help", "ok" if ok else "FAILED (status %d, missing %s)" % (status, missing)))
    failures += not ok
    return failures


class Live:
    """The program with pipes to its standard input and output, read with a
    timeout so that an answer held back until the end of input fails the
    check instead of hanging it."""

    def __init__(self, program, args, extra=None):
        self.p = subprocess.Popen([program] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env_for(extra or {}))
        self.pending = b""

    def write(self, text):
        self.p.stdin.write(text.encode())
        self.p.stdin.flush()

    def read_line(self, timeout=20):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.p.stdout.fileno(), 4096)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()

    def finish(self):
        self.p.stdin.close()
        rest = self.pending + self.p.stdout.read()
        err = self.p.stderr.read()
        return rest.decode(), err.decode(), self.p.wait(timeout=TIMEOUT)


def group_batch(program, reference_dir, version):
    failures = 0
    # A whole input at once: every kind of line, one answer line each.
    # 0.05 at df 4000 (past the window's range), the lower and two-sided
    # values and the tails are rows of cli_cases.tsv.
    text = ("# p df\n0.05 1\n\n2 1\n0.05\t10\n  0.999   1  \n0.05 1 2\n0.05\n"
            "0.05 4000\n   \n0.05 $A\r\n0.95 1")
    want = ("# p df\n3.84145882\n\n" + FAULT + "\n18.3070381\n1.57079715E-6\n" + FAULT + "\n"
            + FAULT + "\n4148.2484\n   \n18.3070381\n0.00393214\n")
    for name, case in (
            ("batch, every kind of line", (["--batch"], text, {}, want)),
            ("batch, comma locale", (["--batch"], "0,05 1\n0.05 1\n", COMMA,
                                     "3,84145882\n" + FAULT + "\n")),
            ("batch of lower critical values",
             (["--batch", "--lower"], "0.05 1\n1e-300 1\n1e-4000 1\n1.5 1\n", {},
              "0.00393214\n1.57079633E-600\n" + UNDERFLOW + "\n" + FAULT + "\n")),
            ("batch of p-values", (["--batch", "--upper-tail"], "12 5\n# x df\n1e6 1\n-1 1\n", {},
                                   "0.0347877805\n# x df\n" + Q_TOO_SMALL + "\n" + FAULT + "\n")),
            ("batch of lower tails", (["--batch", "--lower-tail"], "2 5\n2700\t2843\n", {},
                                      "0.150854964\n0.027410295\n")),
            ("batch of two-sided pairs", (["--batch", "--two-sided"], "0.05 10\n0.01 5000\n", {},
                                          "3.24697278\t20.4831774\n4746.17455\t5261.33832\n"))):
        args, stdin, extra, want_out = case
        name, problems = check_case(program, (name, args, stdin, extra, want_out, "", 0))
        print("%-52s %s" % (name, "ok" if not problems else "FAILED"))
        for problem in problems:
            print("    " + problem)
        failures += bool(problems)

    # Line by line: each answer arrives while the input is still open, also
    # those of lines sent together (answers held while more input waits)
    # and of a line that comes in two pieces.
    live = Live(program, ["--batch"])
    problems = []
    for text, answers in (("0.05 1\n", ["3.84145882"]), ("# a note\n", ["# a note"]),
                          ("0.05 4000\n0.01 1\n\n0.05 10\n",
                           ["4148.2484", "6.6348966", "", "18.3070381"]),
                          ("0.05", []), (" 1\n0.01", ["3.84145882"]), (" 1\n", ["6.6348966"])):
        live.write(text)
        got = [live.read_line() for _ in answers]
        if got != answers:
            problems.append("after %r read %r, expected %r before the end of input"
                            % (text, got, answers))
            break
    rest, err, status = live.finish()
    if rest or err or status != 0:
        problems.append("at the end: output %r, error %r, status %d" % (rest, err, status))
    print("%-52s %s" % ("batch, an answer per line as it comes", "ok" if not problems else "FAILED"))
    for problem in problems:
        print("    " + problem)
    failures += bool(problems)
    return failures


def read_quantiles(reference_dir):
    """(p text, df) -> the texts a 9-digit result may read: `text`, and
    `alt` where the value sits at a rounding boundary."""
    table = {}
    with open(os.path.join(reference_dir, "quantiles.tsv")) as f:
        for line in f:
            if line.startswith("#"):
                continue
            p, df, text, alt, _ = line.rstrip("\n").split("\t")
            table[(p, df)] = {text} | ({alt} if alt != "-" else set())
    return table


def group_table(program, reference_dir, version):
    failures = 0
    problems = []
    out, err, status = run(program, ["--table"])
    rows = [line.split("\t") for line in out.split("\n")[:-1]]
    if status != 0 or err or not out.endswith("\n"):
        problems.append("status %d, standard error %r" % (status, err))
    if not rows or rows[0] != ["df"] + DEFAULT_P:
        problems.append("header %r" % (rows[:1],))
    if [r[0] for r in rows[1:]] != DEFAULT_DF:
        problems.append("df column %r" % [r[0] for r in rows[1:]])
    if any(len(r) != 1 + len(DEFAULT_P) or "" in r for r in rows):
        problems.append("a row with a missing or empty cell")
    # Every cell against mpmath: quantiles.tsv holds the whole default table.
    quantiles = read_quantiles(reference_dir)
    if not problems:
        for row in rows[1:]:
            for p, cell in zip(DEFAULT_P, row[1:]):
                texts = quantiles.get((p, row[0]))
                if texts is None:
                    problems.append("p %s df %s: not in quantiles.tsv" % (p, row[0]))
                elif cell not in texts:
                    problems.append("p %s df %s: %r, expected %s" % (p, row[0], cell, sorted(texts)))
    print("%-52s %s" % ("default table", "ok" if not problems else "FAILED"))
    for problem in problems:
        print("    " + problem)
    failures += bool(problems)

    # Rows are written as they are done: of a table of a hundred million
    # rows, minutes of work, the first rows arrive at once. Held back, they
    # would come only as the program ends.
    live = Live(program, ["--table", "--p", "0.05", "--df", "1-100000000"])
    live.p.stdin.close()
    lines = [live.read_line() for _ in range(3)]
    live.p.kill()
    live.p.wait(timeout=TIMEOUT)
    ok = lines == ["df\t0.05", "1\t3.84145882", "2\t5.99146455"]
    print("%-52s %s" % ("table rows written as they are done", "ok" if ok else "FAILED"))
    if not ok:
        print("    read %r" % (lines,))
    failures += not ok
    return failures


def group_plot(program, reference_dir, version):
    """--plot FILE beside a one-value form: the value on standard output as
    without it, and the picture in FILE, its format from the extension, for
    whole and real df (an SVG titled with its df); a file that cannot be
    written is an error with status 1."""
    import struct
    import tempfile
    import xml.etree.ElementTree as ElementTree
    tally = Tally()
    report = tally.report
    real = {(" ".join(o), n): w for o, n, w in read_forms(reference_dir, "real_df")}

    with tempfile.TemporaryDirectory() as tmp:
        for name, form, value in (
                ("upper tail as SVG", ["--upper-tail", "12", "5"], "0.0347877805\n"),
                ("critical value as PNG", ["0.05", "5"], "11.0704977\n"),
                ("lower tail as SVG", ["--lower-tail", "2", "5"], "0.150854964\n"),
                ("lower critical value as PNG", ["--lower", "0.05", "1"], "0.00393214\n"),
                ("two-sided as SVG", ["--two-sided", "0.05", "10"], "3.24697278\t20.4831774\n"),
                ("critical value, df 2.5, as SVG", ["0.05", "2.5"], real[("", "0.05 2.5")] + "\n"),
                ("upper tail, df 0.5, as SVG", ["--upper-tail", "3.5", "0.5"],
                 real[("--upper-tail", "3.5 0.5")] + "\n"),
                ("two-sided, df 0.5, as PNG", ["--two-sided", "0.05", "0.5"],
                 real[("--two-sided", "0.05 0.5")] + "\n")):
            suffix = ".svg" if "SVG" in name else ".PNG"
            path = os.path.join(tmp, name.replace(" ", "_").replace(",", "") + suffix)
            out, err, status = run(program, ["--plot", path] + form)
            problems = []
            if (out, err, status) != (value, "", 0):
                problems.append("output %r, error %r, status %d" % (out, err, status))
            elif suffix == ".svg":
                try:
                    root = ElementTree.parse(path).getroot()
                    if not root.tag.endswith("svg") or len(list(root.iter())) < 10:
                        problems.append("an SVG without a drawing: %r" % root.tag)
                    titles = [e.text for e in root.iter() if e.tag.endswith("title")]
                    if titles[:1] != ["カイ二乗分布 (自由度 %s)" % form[-1]]:
                        problems.append("SVG titled %r" % titles[:1])
                except (OSError, ElementTree.ParseError) as e:
                    problems.append("no SVG that parses: %s" % e)
            else:
                with open(path, "rb") as f:
                    head = f.read(24)
                if head[:8] != b"\x89PNG\r\n\x1a\n":
                    problems.append("not a PNG")
                elif struct.unpack(">II", head[16:24]) != (800, 500):
                    problems.append("PNG of %dx%d, expected 800x500" % struct.unpack(">II", head[16:24]))
            report("plot, " + name, problems)

        # A path that cannot take the picture is known before anything is
        # computed or written.
        for name, path in (("into a folder that does not exist", os.path.join(tmp, "no", "such.svg")),
                           ("with an unknown extension", os.path.join(tmp, "a.txt")),
                           ("as JPEG", os.path.join(tmp, "a.jpg")),
                           ("onto a folder", tmp),
                           ("onto a folder named .svg", os.path.join(tmp, "d.svg") + "/"),
                           ("below a file", os.path.join(tmp, "a.txt", "b.svg"))):
            if name == "below a file":
                open(os.path.join(tmp, "a.txt"), "w").close()
            if name == "onto a folder named .svg":
                os.mkdir(os.path.join(tmp, "d.svg"))
            out, err, status = run(program, ["--plot", path, "0.05", "5"])
            report("plot " + name,
                   [] if (status, out) == (1, "") and err.startswith("chisquare: ")
                   and err.count("\n") == 1 else ["output %r, error %r, status %d" % (out, err, status)])
        # Beyond about df 1e30 a picture in doubles cannot show the body:
        # the answer, then the reason, and no file.
        for df in ("1e100", "1e4000"):
            path = os.path.join(tmp, "huge.svg")
            out, err, status = run(program, ["--plot", path, "0.05", df])
            report("plot at df " + df,
                   [] if (out, status) == ("1E%s\n" % df[2:], 1) and err.startswith("chisquare: ")
                   and "大きすぎて図を描けません" in err and not os.path.exists(path)
                   else ["output %r, error %r, status %d" % (out, err, status)])
        out, err, status = run(program, ["--plot", os.path.join(tmp, "b.svg"), "2", "5"])
        report("plot of refused input",
               [] if (out, err, status) == ("", FAULT + "\n", 2) and not os.path.exists(
                   os.path.join(tmp, "b.svg")) else ["error %r, status %d" % (err, status)])
    return tally.failures


def group_window_start(program, reference_dir, version):
    failures = 0
    for name, extra in (("no display", {}), ("a display where no server runs", {"DISPLAY": "DEAD"})):
        out, err, status = run(program, [], "", extra)
        ok = (status == 1 and out == "" and err.count("\n") == 1 and err.endswith("\n")
              and err.startswith("chisquare: ウィンドウを開けません"))
        print("%-52s %s" % ("window start, " + name, "ok" if ok else "FAILED"))
        if not ok:
            print("    status %d, output %r, error %r" % (status, out, err))
        failures += not ok

    # The command alone, without the windows' program it runs: one line that
    # says so, status 1, for a window and for a picture.
    with tempfile.TemporaryDirectory() as tmp:
        alone = os.path.join(tmp, "chisquare")
        shutil.copy(program, alone)
        for name, args, want in (("window", [], "chisquare: ウィンドウを開けません ("),
                                 ("picture", ["--plot", os.path.join(tmp, "a.svg"), "0.05", "1"],
                                  "chisquare: 図を描けません (")):
            out, err, status = run(alone, args, "", {"QT_QPA_PLATFORM": "offscreen"})
            ok = status == 1 and out == "" and err.startswith(want) and err.count("\n") == 1
            print("%-52s %s" % ("without the windows' program, " + name, "ok" if ok else "FAILED"))
            if not ok:
                print("    status %d, output %r, error %r" % (status, out, err))
            failures += not ok

    # The offscreen platform still opens the window: the program is still
    # running after a while, and has not said it cannot open one.
    p = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=env_for({"QT_QPA_PLATFORM": "offscreen"}))
    time.sleep(1.5)
    still_running = p.poll() is None
    if still_running:
        p.send_signal(signal.SIGTERM)
    _, err = p.communicate(timeout=TIMEOUT)
    ok = still_running and "ウィンドウを開けません" not in err.decode()
    print("%-52s %s" % ("window start, offscreen platform", "ok" if ok else "FAILED"))
    if not ok:
        print("    still running: %s, error %r" % (still_running, err.decode()))
    failures += not ok
    return failures


class Tally:
    """Prints each check's verdict and counts the failed ones."""

    def __init__(self):
        self.failures = 0

    def report(self, name, problems):
        print("%-52s %s" % (name, "ok" if not problems else "FAILED"))
        for problem in problems:
            print("    " + problem)
        self.failures += bool(problems)


def group_streams(program, reference_dir, version):
    """Standard output that cannot be written, and standard input that
    cannot be read: "chisquare: " and the system's reason, status 1, for
    every form. A pipe closed by its reader ends the program quietly, as
    other tools end, unless SIGPIPE is ignored: then the write fails too."""
    tally = Tally()
    report = tally.report

    full_reason = "chisquare: " + os.strerror(28) + "\n"  # ENOSPC
    forms = [("value", ["0.05", "1"], ""), ("upper tail", ["--upper-tail", "3", "1"], ""),
             ("batch", ["--batch"], "0.05 1\n# a comment\n"), ("table", ["--table"], ""),
             ("help", ["--help"], ""), ("version", ["--version"], "")]
    for name, args, stdin in forms:
        with open("/dev/full", "w") as full:
            p = subprocess.run([program] + args, input=stdin.encode(), stdout=full,
                               stderr=subprocess.PIPE, env=env_for({}), timeout=TIMEOUT)
        err = p.stderr.decode()
        problems = []
        if err != full_reason or p.returncode != 1:
            problems.append("status %d, standard error %r, expected 1 and %r"
                            % (p.returncode, err, full_reason))
        report("/dev/full: " + name, problems)

    fd = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY | os.O_DIRECTORY)
    try:
        p = subprocess.run([program, "--batch"], stdin=fd, capture_output=True, env=env_for({}),
                           timeout=TIMEOUT)
    finally:
        os.close(fd)
    want = "chisquare: " + os.strerror(21) + "\n"  # EISDIR
    report("batch reading a directory",
           [] if (p.returncode, p.stderr.decode(), p.stdout) == (1, want, b"")
           else ["status %d, standard error %r" % (p.returncode, p.stderr.decode())])

    def closed_pipe(ignore_sigpipe):
        pre = (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignore_sigpipe else None
        p = subprocess.Popen([program, "--table", "--df", "1-20000"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env_for({}), preexec_fn=pre)
        p.stdout.readline()
        p.stdout.close()
        err = p.stderr.read().decode()
        return p.wait(timeout=TIMEOUT), err

    status, err = closed_pipe(False)
    report("closed pipe ends quietly",
           [] if (status, err) == (-signal.SIGPIPE, "") else ["status %d, %r" % (status, err)])
    status, err = closed_pipe(True)
    want = "chisquare: " + os.strerror(32) + "\n"  # EPIPE
    report("closed pipe with SIGPIPE ignored",
           [] if (status, err) == (1, want) else ["status %d, %r" % (status, err)])
    return tally.failures


def is_sanitized(program):
    """A build with AddressSanitizer reserves terabytes of address space and
    cannot run under a small RLIMIT_AS."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


def group_trust(program, reference_dir, version):
    """No answer lost with status 0 and no file destroyed: closed standard
    streams, files that cannot be written (a device through a link, a write
    error part way through) with the old file intact, the toolkit's options
    refused as the program's own input, and resource limits that end the
    program with a message instead of a signal."""
    import resource
    import stat
    import tempfile
    tally = Tally()
    report = tally.report
    bad_fd = "chisquare: " + os.strerror(9) + "\n"  # EBADF

    def run_closed(args, closed, stdin=b""):
        def close():
            for fd in closed:
                os.close(fd)
        p = subprocess.run([program] + args, input=None if 0 in closed else stdin,
                           stdout=None if 1 in closed else subprocess.PIPE, stderr=subprocess.PIPE,
                           env=env_for({}), timeout=TIMEOUT, preexec_fn=close)
        return (p.stdout or b"").decode(), p.stderr.decode(), p.returncode

    # The answer with nowhere to go is an error of the stream, whatever
    # descriptor the toolkit opened meanwhile.
    for name, args, closed, stdin, want in (
            ("value, standard output closed", ["0.05", "1"], {1}, b"", ("", bad_fd, 1)),
            ("upper tail, standard output closed",
             ["--upper-tail", "4.183838126381897084368159", "2"], {1}, b"", ("", bad_fd, 1)),
            ("batch, standard output closed", ["--batch"], {1}, b"#234567\n", ("", bad_fd, 1)),
            ("table, standard output closed", ["--table"], {1}, b"", ("", bad_fd, 1)),
            ("batch, standard input closed", ["--batch"], {0}, b"", ("", bad_fd, 1)),
            ("refused input, standard error closed", ["0", "1"], {2}, b"", ("", "", 2)),
            ("value, standard error closed", ["0.05", "1"], {2}, b"", ("3.84145882\n", "", 0))):
        got = run_closed(args, closed, stdin)
        report("closed: " + name, [] if got == want else ["got %r, expected %r" % (got, want)])

    with tempfile.TemporaryDirectory() as tmp:
        # Output closed in picture mode as well; the picture is still drawn.
        path = os.path.join(tmp, "closed.svg")
        got = run_closed(["--plot", path, "0.05", "1"], {1})
        report("closed: plot, standard output closed",
               [] if got == ("", bad_fd, 1) else ["got %r" % (got,)])

        # /dev/full through a link: written in place, reported, and the
        # device itself left a device.
        for suffix in ("svg", "png"):
            link = os.path.join(tmp, "full." + suffix)
            os.symlink("/dev/full", link)
            out, err, status = run(program, ["--plot", link, "0.05", "1"])
            problems = []
            if status != 1 or not err.startswith("chisquare: ") or os.strerror(28) not in err:
                problems.append("status %d, error %r" % (status, err))
            if not stat.S_ISCHR(os.stat("/dev/full").st_mode) or not os.path.islink(link):
                problems.append("/dev/full or the link replaced")
            report("plot to /dev/full through a link, " + suffix, problems)

        # A write error part way through: a file size limit makes the
        # writes beyond 4 KB fail (EFBIG, with SIGXFSZ ignored). The good
        # picture already there survives byte for byte, and no temporary
        # file is left beside it.
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
        for suffix in ("svg", "png"):
            folder = os.path.join(tmp, "fsize-" + suffix)
            os.mkdir(folder)
            good = os.path.join(folder, "k." + suffix)
            out, err, status = run(program, ["--plot", good, "--two-sided", "0.05", "100"])
            with open(good, "rb") as f:
                before = f.read()
            p = subprocess.run([program, "--plot", good, "0.05", "1"], capture_output=True,
                               env=env_for({}), timeout=TIMEOUT, preexec_fn=small_files)
            with open(good, "rb") as f:
                after = f.read()
            problems = []
            if status != 0 or len(before) <= 4096:
                problems.append("the first picture: status %d, %d bytes" % (status, len(before)))
            err = p.stderr.decode()
            if p.returncode != 1 or not err.startswith("chisquare: ") or os.strerror(27) not in err:
                problems.append("status %d, error %r" % (p.returncode, err))
            if after != before:
                problems.append("the old picture changed (%d bytes, was %d)" % (len(after), len(before)))
            if os.listdir(folder) != ["k." + suffix]:
                problems.append("left beside it: %r" % os.listdir(folder))
            report("write error keeps the old picture, " + suffix, problems)

        # A full filesystem of 64 KB, where the test may mount one.
        mount = os.path.join(tmp, "small")
        os.mkdir(mount)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount],
                                 capture_output=True).returncode == 0 if os.geteuid() == 0 else False
        if not mounted:
            print("%-52s %s" % ("full filesystem", "skipped (no tmpfs can be mounted)"))
        else:
            try:
                good = os.path.join(mount, "k.svg")
                run(program, ["--plot", good, "--two-sided", "0.05", "100"])
                with open(good, "rb") as f:
                    before = f.read()
                fd = os.open(os.path.join(mount, "fill"), os.O_WRONLY | os.O_CREAT)
                try:
                    while os.write(fd, b"x" * 4096) > 0:
                        pass
                except OSError:
                    pass
                os.close(fd)
                problems = []
                for target in ("k.svg", "new.svg", "new.png"):
                    out, err, status = run(program, ["--plot", os.path.join(mount, target), "0.05", "1"])
                    if status != 1 or os.strerror(28) not in err or not err.startswith("chisquare: "):
                        problems.append("%s: status %d, error %r" % (target, status, err))
                with open(good, "rb") as f:
                    if f.read() != before:
                        problems.append("the old picture changed")
                if sorted(os.listdir(mount)) != ["fill", "k.svg"]:
                    problems.append("left behind: %r" % sorted(os.listdir(mount)))
                report("full filesystem keeps the old picture", problems)
            finally:
                subprocess.run(["umount", mount])

        # The toolkit's own options are the program's refused input.
        for name, args in (("-platform in picture mode", ["--plot", os.path.join(tmp, "x.svg"),
                                                          "-platform", "xcb", "0.05", "1"]),
                           ("-reverse in picture mode", ["--plot", os.path.join(tmp, "x.svg"),
                                                         "-reverse", "0.05", "1"]),
                           ("-reverse", ["-reverse", "0.05", "1"]),
                           ("-platform", ["-platform", "xcb", "0.05", "1"])):
            out, err, status = run(program, args)
            report("refused: " + name,
                   [] if (status, out) == (2, "") and Usage("").check(err)
                   and not os.path.exists(os.path.join(tmp, "x.svg"))
                   else ["status %d, output %r, error %r" % (status, out, err[:200])])

        # Resource limits: a message and a status, never a signal. A 64 KB
        # stack reads the longest numbers the C library is given.
        def limited(kind, value):
            return lambda: resource.setrlimit(kind, (value, value))
        long_x = "0." + "3" * 20000 + "e-4000 5\n"
        limits = [("stack 64 KB, 1e-4000 2147483647", ["1e-4000", "2147483647"], "",
                   resource.RLIMIT_STACK, 64 << 10, ("2.15638784E9\n", "", 0)),
                  ("stack 64 KB, batch of long numbers", ["--batch", "--upper-tail"],
                   long_x + "1e-4000 2147483647\n", resource.RLIMIT_STACK, 64 << 10,
                   ("1\n1\n", "", 0)),
                  ("4 descriptors, picture", ["--plot", os.path.join(tmp, "n.svg"), "0.05", "1"],
                   "", resource.RLIMIT_NOFILE, 4, None)]
        if not is_sanitized(program):
            limits += [("90 MB of address space, picture",
                        ["--plot", os.path.join(tmp, "v.png"), "0.05", "1"], "",
                        resource.RLIMIT_AS, 90000 << 10, None)]
        for name, args, stdin, kind, value, want in limits:
            p = subprocess.run([program] + args, input=stdin.encode(), capture_output=True,
                               env=env_for({}), timeout=TIMEOUT, preexec_fn=limited(kind, value))
            got = (p.stdout.decode(), p.stderr.decode(), p.returncode)
            if want is None:
                # Drawing refused with its reason, or drawn: no signal, no
                # unprefixed message, and a status that tells which.
                drawn = os.path.exists(args[1])
                ok = ((got[2] == 1 and not drawn and got[0] == "" and got[1].startswith("chisquare: ")
                       and got[1].count("\n") == 1)
                      or (got[2] == 0 and drawn and got[1] == ""))
            else:
                ok = got == want
            report("limit: " + name, [] if ok else ["got %r" % ((got[0][:80], got[1][:300], got[2]),)])
    return tally.failures

# The errors a row of cli_forms.tsv may expect instead of an answer.
FORMS_ERRORS = {"underflow": UNDERFLOW, "density_too_small": "確率密度が小さすぎて表示できません.",
               "upper_too_small": Q_TOO_SMALL,
                "lower_too_small": P_TOO_SMALL, "interval_too_small": "区間の確率が小さすぎて表示できません."}


def read_forms(reference_dir, group, name="cli_forms.tsv"):
    """The rows of cli_forms.tsv (or of `name`, in its columns) in `group`:
    (options, numbers, expected line of --batch)."""
    rows = []
    with open(os.path.join(reference_dir, name)) as f:
        for line in f:
            if line.startswith("#"):
                continue
            g, options, numbers, expected = line.rstrip("\n").split("\t")
            if g == group:
                want = FORMS_ERRORS.get(expected, expected.replace(" ", "\t"))
                rows.append((options.split(), numbers, want))
    return rows


def batch_rows(program, rows, report, title, extra=None):
    """Rows (options, input line, expected output line) run as one --batch
    process per set of options; one verdict for each set, naming every row
    that is wrong. Returns the number of wrong rows."""
    by_options = {}
    for options, line, want in rows:
        by_options.setdefault(tuple(options), []).append((line, want))
    wrong = 0
    for options, items in by_options.items():
        out, err, status = run(program, ["--batch"] + list(options),
                               "".join(line + "\n" for line, _ in items), extra)
        got = out.split("\n")[:-1]
        problems = [] if (status, err) == (0, "") and len(got) == len(items) else [
            "status %d, %d lines for %d, error %r" % (status, len(got), len(items), err[:200])]
        for (line, want), answer in zip(items, got):
            if answer != want:
                problems.append("%s: %r, expected %r" % (line, answer, want))
                wrong += 1
        report("%s: %s (%d rows)" % (title, " ".join(options) or "P DF", len(items)), problems)
    return wrong


def one_run_cases(program, report, cases):
    """(name, arguments, environment, standard output, standard error,
    status) each as its own process."""
    for name, args, extra, want_out, want_err, want_status in cases:
        name, problems = check_case(program, (name, args, "", extra, want_out, want_err, want_status))
        report(name, problems)


def group_digits(program, reference_dir, version):
    """--digits N with every form against the 30-, 50-, 1- and 100-digit rows
    of cli_forms.tsv; its refusals; the table's cells and a one-value
    command with it."""
    tally = Tally()
    rows = read_forms(reference_dir, "digits")
    batch_rows(program, rows, tally.report, "digits")
    want = {(" ".join(o), n): w for o, n, w in rows}
    quantile30 = want[("--digits 30", "0.05 1")]
    one_run_cases(program, tally.report, [
        ("digits 30 of 0.05 itself", ["--digits", "30", "0.05", "1"], {}, quantile30 + "\n", "", 0),
        ("digits 50, comma locale", ["--digits", "50", "--upper-tail", "12", "5"], COMMA,
         want[("--upper-tail --digits 50", "12 5")].replace(".", ",") + "\n", "", 0),
        ("table of 30 digits",
         ["--table", "--digits", "30", "--df", "1;10", "--p", "0.05"], {},
         "df\t0.05\n1\t%s\n10\t%s\n" % (quantile30, want[("--digits 30", "0.05 10")]), "", 0),
        ("table of 30-digit lower values", ["--table", "--lower", "--digits", "30", "--df", "2.5",
                                             "--p", "0.01"], {},
         "df\t0.01\n2.5\t%s\n" % want[("--lower --digits 30", "0.01 2.5")], "", 0),
    ] + [("digits %r refused" % n, ["--digits", n, "0.05", "1"], {}, "",
          "chisquare: --digits: " + FAULT + "\n", 2) for n in ("0", "101", "abc", "", "-5", "9.5")])
    return tally.failures


def group_real_df(program, reference_dir, version):
    """Real df from 0.001 to 1e12 against cli_forms.tsv (quantiles, tails,
    densities, rows beside the rounding midpoints, answers below the range);
    real df typed in the comma locale and in tables; a whole df typed as a
    decimal in a picture."""
    import tempfile
    tally = Tally()
    rows = read_forms(reference_dir, "real_df")
    batch_rows(program, rows, tally.report, "real df")
    want = {(" ".join(o), n): w for o, n, w in rows}
    value = want[("", "0.05 2.5")]
    big = next(n for o, n in want if o == "--upper-tail" and n.endswith(" 3.7e6"))
    with tempfile.TemporaryDirectory() as tmp:
        one_run_cases(program, tally.report, [
            ("real df as arguments", ["0.05", "2.5"], {}, value + "\n", "", 0),
            ("real df in the comma locale", ["0,05", "2,5"], COMMA, value.replace(".", ",") + "\n", "", 0),
            ("real df in scientific notation", ["--upper-tail"] + big.split(), {},
             want[("--upper-tail", big)] + "\n", "", 0),
            ("df below the extended range refused", ["0.05", "1e-5000"], {}, "", FAULT + "\n", 2),
            ("df infinite refused", ["0.05", "1e5000"], {}, "", FAULT + "\n", 2),
            ("table of real and whole df", ["--table", "--df", "2.5;1-2 1e-3", "--p", "0.05"], {},
             "df\t0.05\n2.5\t%s\n1\t3.84145882\n2\t5.99146455\n0.001\t%s\n"
             % (value, want[("", "0.05 0.001")]), "", 0),
            ("table of real df, comma locale", ["--table", "--df", "2,5", "--p", "0,05"], COMMA,
             "df\t0,05\n2,5\t%s\n" % value.replace(".", ","), "", 0),
            ("table refuses a real df range", ["--table", "--df", "0.5-3"], {}, "",
             "chisquare: --df: " + FAULT + "\n", 2),
            ("plot of a whole df typed as a decimal",
             ["--plot", os.path.join(tmp, "b.svg"), "0.05", "5.0"], {}, "11.0704977\n", "", 0),
        ])
    return tally.failures


def group_log_forms(program, reference_dir, version):
    """--log and --log-p against cli_forms.tsv far below the extended range;
    round trips of the quantile of p and of ln p through the tail at its
    30-digit label; --log-p in tables; the forms that do not take them."""
    tally = Tally()
    report = tally.report
    rows = read_forms(reference_dir, "log_forms")
    batch_rows(program, rows, report, "log forms")
    want = {(" ".join(o), n): w for o, n, w in rows}
    one_run_cases(program, report, [
        ("log of an upper tail below the range", ["--log", "--upper-tail", "100000", "10"], {},
         want[("--upper-tail --log", "100000 10")] + "\n", "", 0),
        ("the same without --log", ["--upper-tail", "100000", "10"], {}, "", Q_TOO_SMALL + "\n", 1),
        ("quantile of ln p", ["--log-p", "-20000", "100"], {},
         want[("--log-p", "-20000 100")] + "\n", "", 0),
        ("lower quantile of ln p", ["--lower", "--log-p", "-5000", "3"], {},
         want[("--lower --log-p", "-5000 3")] + "\n", "", 0),
        ("table of ln p", ["--table", "--log-p", "--df", "100", "--p", "-20000"], {},
         "df\t-20000\n100\t%s\n" % want[("--log-p", "-20000 100")], "", 0),
        ("ln p 0 refused", ["--log-p", "0", "3"], {}, "", FAULT + "\n", 2),
        ("ln p positive refused", ["--log-p", "0.5", "3"], {}, "", FAULT + "\n", 2),
        ("--log with a quantile", ["--log", "0.05", "1"], {}, "", Usage("--log"), 2),
        ("--log-p with a tail", ["--log-p", "--upper-tail", "1", "1"], {}, "", Usage("--log-p"), 2),
        ("--log-p with the two-sided pair", ["--log-p", "--two-sided", "-3", "1"], {}, "",
         Usage("--log-p"), 2),
        ("density at 0 below df 2", ["--density", "0", "1.5"], {}, "∞\n", "", 0),
        ("interval backwards refused", ["--interval", "5", "1", "3"], {}, "", FAULT + "\n", 2),
        ("interval with two numbers", ["--interval", "1", "3"], {}, "", Usage(""), 2),
    ])

    # Round trips: the tail at the 30-digit quantile gives p back (9 digits).
    trips = []
    for p, df, tail in (("0.05", "2.5", "--upper-tail"), ("1e-300", "0.5", "--upper-tail"),
                        ("0.3", "3.7E11", "--upper-tail"), ("0.001", "0.01", "--lower-tail")):
        form = [] if tail == "--upper-tail" else ["--lower"]
        x, err, status = run(program, form + ["--digits", "30", p, df])
        back, _, _ = run(program, [tail, x.strip(), df])
        trips.append(("p %s df %s" % (p, df), back, nine_digits(p) + "\n", status))
    for lp, df, tail in (("-20000", "100", "--upper-tail"), ("-1000000", "2.5", "--upper-tail"),
                         ("-5000", "3", "--lower-tail")):
        form = [] if tail == "--upper-tail" else ["--lower"]
        x, err, status = run(program, form + ["--digits", "30", "--log-p", lp, df])
        back, _, _ = run(program, ["--log", tail, x.strip(), df])
        trips.append(("ln p %s df %s" % (lp, df), back, lp + "\n", status))
    for name, back, expected, status in trips:
        report("round trip, " + name,
               [] if (back, status) == (expected, 0) else ["%r, expected %r" % (back, expected)])
    return tally.failures


def group_huge_df(program, reference_dir, version):
    """df 1e25 to 1e4000 against huge_df_rows.tsv (quantiles by the
    Cornish-Fisher expansion, tails by quadrature, far tails and densities
    in logarithms, the errors below the range), in --batch and as single
    commands."""
    tally = Tally()
    rows = read_forms(reference_dir, "huge_df", "huge_df_rows.tsv")
    batch_rows(program, rows, tally.report, "huge df")
    singles = []
    for options, numbers, want in rows[::7]:
        error = want.endswith(".")
        singles.append(("%s %s" % (" ".join(options), numbers), options + numbers.split(), {},
                        "" if error else want + "\n",
                        want + "\n" if error else "", 1 if error else 0))
    one_run_cases(program, tally.report, singles)
    return tally.failures


def group_near_midpoints(program, reference_dir, version):
    """Every row of near_midpoint_quantiles.tsv and near_midpoint_probabilities.tsv
    (mpmath; quantiles and tail probabilities whose exact value lies 1e-20
    to 1e-13 from a 9-digit rounding midpoint, far tails included), one
    --batch process per form of each table."""
    tally = Tally()
    options = {"upper_quantile": [], "lower_quantile": ["--lower"],
               "upper_tail": ["--upper-tail"], "lower_tail": ["--lower-tail"]}
    wrong = 0
    for name in ("near_midpoint_quantiles.tsv", "near_midpoint_probabilities.tsv"):
        rows = []
        with open(os.path.join(reference_dir, name)) as f:
            next(f)
            for line in f:
                form, typed, df, label, _ = line.rstrip("\n").split("\t")
                rows.append((options[form], typed + " " + df, label))
        wrong += batch_rows(program, rows, tally.report, name)
    print("%d wrong rows" % wrong)
    return tally.failures


GROUPS = {"trust": group_trust, "arguments": group_arguments, "batch": group_batch, "table": group_table,
          "window_start": group_window_start, "streams": group_streams, "plot": group_plot,
          "digits": group_digits, "real_df": group_real_df, "log_forms": group_log_forms,
          "near_midpoints": group_near_midpoints, "huge_df": group_huge_df}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in GROUPS:
        sys.exit("usage: run_cli.py {%s} PATH/TO/chisquare REFERENCE_DIR VERSION" % "|".join(GROUPS))
    _, group, program, reference_dir, version = sys.argv
    failures = GROUPS[group](os.path.abspath(program), reference_dir, version)
    if failures:
        print("%d failed" % failures)
        sys.exit(1)


if __name__ == "__main__":
    main()
