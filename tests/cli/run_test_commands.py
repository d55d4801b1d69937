#!/usr/bin/python3
"""The tests from counts on the command line, run as a user runs them: each
case starts the real executable in a process of its own with no display,
gives it arguments and standard input or a file, and checks standard output,
standard error and the exit status.

    run_test_commands.py GROUP PATH/TO/chisquare REFERENCE_DIR

GROUP is one of
    reference  every table of stat_tests_r.tsv (R's chisq.test, fisher.test,
               pchisq, qchisq) through --json, and the correctly rounded
               labels of stat_tests_exact.tsv (fractions and mpmath) digit
               for digit; with --digits 17 and 30 every field of
               stat_tests_digits.tsv (mpmath) for the 2 x 3 table, a die's
               goodness of fit and a variance test
    report     the Japanese report of a 2 x 3 table, goodness of fit and the
               variance test: the lines of the statistic, df, p-value, the
               expected counts as a table, the warning of small counts
    input      files with a header, row labels, tabs, commas, comments;
               standard input and "-"; a second row of expected values;
               --expected, --estimated; --data; --alpha
    refusals   bad counts and options: status 2, the sentence naming the
               cell or the value, nothing on standard output; files that
               cannot be read and output that cannot be written: status 1

Expected values come from the committed tables, never from the program.
"""

import decimal
import json
import os
import subprocess
import sys
import tempfile

D = decimal.Decimal
TIMEOUT = 60
failures = []


def run(program, args, stdin=""):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    p = subprocess.run([program] + args, input=stdin.encode(), capture_output=True,
                       timeout=TIMEOUT, env=env)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def check(ok, what):
    if not ok:
        failures.append(what)


def run_json(program, args, stdin=""):
    status, out, err = run(program, args + ["--json"], stdin)
    if status != 0:
        failures.append(f"{args} {stdin!r}: status {status}, {err.strip()}")
        return None
    try:
        return json.loads(out, parse_float=D, parse_int=D)
    except ValueError as e:
        failures.append(f"{args}: not one JSON object ({e}): {out!r}")
        return None


def close(got, want, rel, what):
    """got (a label, Decimal) against R's double within rel of it."""
    want = D(want.strip())
    if got is None:
        return check(False, f"{what}: null, R {want}")
    scale = max(abs(want), D("1e-300"))
    check(abs(got - want) <= rel * scale, f"{what}: {got}, R {want}")


def table_text(rows, cols, counts):
    v = counts.split(",")
    return "".join(" ".join(v[i * cols:(i + 1) * cols]) + "\n" for i in range(rows))


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n").split("\t") for l in f if l.strip()]
    head = lines[0]
    return [dict(zip(head, l)) for l in lines[1:]]


def flat(m):
    return [x for row in m for x in row] if m and isinstance(m[0], list) else m


def run_table(program, r):
    """--test on a reference row's table (with --fisher beyond 2 x 2): rows,
    cols, whether it is 2 x 2, and the JSON (None after a failure)."""
    rows, cols = int(r["rows"]), int(r["cols"])
    two = rows == 2 and cols == 2
    j = run_json(program, ["--test"] + ([] if two else ["--fisher"]),
                 table_text(rows, cols, r["counts"]))
    return rows, cols, two, j


def group_reference(program, ref):
    # A label of 9 digits is within 5e-9 of the exact value; R's doubles
    # within about 1e-14 of it (fisher.test sums to a relative 1e-7).
    rel = D("6e-9")
    for r in read_tsv(os.path.join(ref, "stat_tests_r.tsv")):
        name = r["name"]
        if r["kind"] == "independence":
            rows, cols, two, j = run_table(program, r)
            if j is None:
                continue
            check(j["test"] == "independence", f"{name}: test {j['test']}")
            check(j["df"] == int(r["df"]), f"{name}: df {j['df']}, R {r['df']}")
            close(j["statistic"], r["statistic"], rel, f"{name} statistic")
            close(j["p_value"], r["p_value"], rel, f"{name} p_value")
            for got, want in zip(flat(j["expected"]), r["expected"].split(",")):
                close(got, want, rel, f"{name} expected")
            check(len(flat(j["expected"])) == rows * cols, f"{name}: expected's size")
            for got, want in zip(flat(j["residuals"]), r["stdres"].split(",")):
                close(got, want, D("1e-8"), f"{name} residual")
            if r["fisher_two"] != "NA":
                close(j.get("fisher_p_value"), r["fisher_two"], D("1e-7"), f"{name} fisher")
            if two:
                close(j["yates_statistic"], r["yates_statistic"], rel, f"{name} yates")
                close(j["yates_p_value"], r["yates_p_value"], rel, f"{name} yates p")
                close(j["fisher_less"], r["fisher_less"], D("1e-7"), f"{name} less")
                close(j["fisher_greater"], r["fisher_greater"], D("1e-7"), f"{name} greater")
        elif r["kind"] == "fit":
            args = ["--gof"] + (["--expected", r["yates_statistic"]]
                                if r["yates_statistic"] else [])
            j = run_json(program, args, r["counts"].replace(",", " ") + "\n")
            if j is None:
                continue
            k = len(r["counts"].split(","))
            check(j["df"] == k - 1, f"{name}: df {j['df']}")
            close(j["statistic"], r["statistic"], rel, f"{name} statistic")
            close(j["p_value"], r["p_value"], rel, f"{name} p_value")
            check(len(j["expected"]) == k, f"{name}: expected's size")
            for got, want in zip(j["expected"], r["expected"].split(",")):
                close(got, want, rel, f"{name} expected")
        else:
            n, s2, s0, a = r["counts"].split(",")
            j = run_json(program, ["--variance", n, s2, s0, "--alpha", a])
            if j is None:
                continue
            check(j["df"] == int(n) - 1, f"{name}: df {j['df']}")
            close(j["statistic"], r["statistic"], rel, f"{name} statistic")
            close(j["p_upper"], r["p_value"], rel, f"{name} p_upper")
            close(j["p_lower"], r["yates_statistic"], rel, f"{name} p_lower")
            close(j["p_value"], r["yates_p_value"], rel, f"{name} two-sided")
            close(j["ci_variance"][0], r["fisher_two"], rel, f"{name} ci lower")
            close(j["ci_variance"][1], r["fisher_less"], rel, f"{name} ci upper")
            close(j["ci_sd"][0], str(D(r["fisher_two"]).sqrt()), rel, f"{name} sd lower")

    # The exact labels: "m e" is 0.m times 10^e, correctly rounded.
    keys = {"x2": "statistic", "p_value": "p_value", "yates": "yates_statistic",
            "yates_p": "yates_p_value", "g": "g_statistic", "g_p": "g_p_value",
            "v": "cramers_v", "fisher": "fisher_p_value", "fisher_less": "fisher_less",
            "fisher_greater": "fisher_greater"}
    for r in read_tsv(os.path.join(ref, "stat_tests_exact.tsv")):
        *_, j = run_table(program, r)
        if j is None:
            continue
        for col, key in keys.items():
            if r[col] == "NA" or (key.startswith("fisher") and key not in j):
                continue
            m, e = r[col].split()
            if int(e) < -4930:
                check(j.get(key, 0) is None, f"{r['name']} {key}: {j.get(key)}, below range")
                continue
            want = D(f"0.{m}e{e}") if m != "0" else D(0)
            check(j.get(key) == want, f"{r['name']} {key}: {j.get(key)}, exact {want}")


def lines_of(out):
    return [l for l in out.split("\n")]


# --digits N reaches every number of the report: the fields of
# stat_tests_digits.tsv (mpmath at 200 digits) at 17 and 30 digits, read
# from --json digit for digit.
DIGITS_FIELDS = {
    "x2": ("statistic",), "statistic": ("statistic",), "p_value": ("p_value",),
    "g": ("g_statistic",), "g_p": ("g_p_value",), "v": ("cramers_v",), "w": ("cohens_w",),
    "contribution_first": ("contributions", 0, 0), "residual_first": ("residuals", 0, 0),
    "p_two_sided": ("p_value",), "ci_variance_lower": ("ci_variance", 0),
    "ci_variance_upper": ("ci_variance", 1), "ci_sd_lower": ("ci_sd", 0),
    "ci_sd_upper": ("ci_sd", 1),
}


def label_value(text):
    digits, exponent = text.split()
    sign = "-" if digits.startswith("-") else ""
    return D(f"{sign}0.{digits.lstrip('-')}E{exponent}")


def check_digits(program, ref):
    answers = {}
    for r in read_tsv(os.path.join(ref, "stat_tests_digits.tsv")):
        if r["digits"] == "9" or r["name"] not in ("t2x3", "die", "v20"):
            continue
        path = DIGITS_FIELDS.get(r["field"])
        if path is None:
            continue
        key = (r["name"], r["digits"])
        if key not in answers:
            if r["kind"] == "independence":
                args, stdin = ["--test"], "12 5 7\n9 15 4\n"
            elif r["kind"] == "fit":
                args, stdin = ["--gof"], r["input"].replace(",", " ") + "\n"
            else:
                args, stdin = ["--variance"] + r["input"].split(",")[:3] + \
                              ["--alpha", r["input"].split(",")[3]], ""
            answers[key] = run_json(program, args + ["--digits", r["digits"]], stdin)
        v = answers[key]
        if v is None:
            continue
        v = v[path[0]]
        for step in path[1:]:
            v = v[step] if isinstance(v, list) else v  # a goodness of fit's lists are flat
        want = label_value(r["label"])
        check(v == want, f"{key} {r['field']}: {v} != {want}")


def group_report(program, ref):
    status, out, err = run(program, ["--test"], "12 5 7\n9 15 4\n")
    check(status == 0 and err == "", f"2x3 report: status {status}, {err!r}")
    l = lines_of(out)
    for want in ["独立性の検定 (2×3 表、合計 52)", "カイ二乗統計量 X² = 5.97441249", "自由度 = 2",
                 "p 値 P(X > X²) = 0.0504281239", "クラメールの V = 0.338958033",
                 "期待度数:", "  9.69230769\t9.23076923\t5.07692308",
                 "  11.3076923\t10.7692308\t5.92307692",
                 "有意水準 α = 0.05 で「独立」の仮説は棄却されません (p > α)。"]:
        check(want in l, f"2x3 report lacks {want!r}:\n{out}")
    check(not any(x.startswith("注意") for x in l), f"2x3 report warns:\n{out}")

    # 2 7 / 8 1: every expected count (5, 4, 5, 4) below 5 but two.
    status, out, err = run(program, ["--test", "--yates"], "2 7\n8 1\n")
    l = lines_of(out)
    for want in ["イェイツの補正あり: X² = 5.625、p 値 = 0.0177060658",
                 "注意: 期待度数が 5 未満のセルが 4 個中 2 個 (50.0%) あります (最小の期待度数 4)。"
                 "カイ二乗近似は不正確なおそれがあります。",
                 "注意: 2×2 表ではフィッシャーの正確検定の p 値を参照してください。"]:
        check(want in l, f"2x2 report lacks {want!r}:\n{out}")
    check(any(x.startswith("フィッシャーの正確検定: 両側 p 値 = 0.015220074") for x in l),
          f"2x2 report's Fisher:\n{out}")
    check("有意水準 α = 0.05 で「独立」の仮説は棄却されます (p ≤ α)。" in l,
          f"2x2 decision on the corrected p:\n{out}")

    status, out, err = run(program, ["--gof"], "8 12 9 11 6 14\n")
    l = lines_of(out)
    check(status == 0 and "自由度 = 5" in l and "カイ二乗統計量 X² = 4.2" in l,
          f"gof report:\n{out}{err}")
    status, out, err = run(program, ["--variance", "10", "2.5", "1.5"])
    l = lines_of(out)
    check(status == 0 and "統計量 (n − 1)s²/σ0² = 15" in l and "自由度 = 9" in l,
          f"variance report:\n{out}{err}")
    check(any(x.startswith("p 値: 上側 = 0.0909359766、下側 = 0.909064023") for x in l),
          f"variance report's p-values:\n{out}")


def group_input(program, ref):
    want_x2 = D("5.97441249")
    forms = {
        "csv, header, labels": "group,a,b,c\nmen,12,5,7\nwomen,9,15,4\n",
        "tabs, comments, blank lines": "# survey\n\n12\t5\t7\n\n9\t15\t4\n# end\n",
        "spaces, CR LF": "12  5 7\r\n9 15   4\r\n",
        "header without a corner": "a b c\nmen 12 5 7\nwomen 9 15 4\n",
    }
    for what, text in forms.items():
        j = run_json(program, ["--test"], text)
        check(j is not None and j["statistic"] == want_x2 and j["df"] == 2, f"{what}: {j}")
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "table.csv")
        with open(path, "w", encoding="utf-8") as f:
            f.write("12,5,7\n9,15,4\n")
        j = run_json(program, ["--test", path])
        check(j is not None and j["statistic"] == want_x2, f"FILE: {j}")
        j = run_json(program, ["--test", "-"], "12 5 7\n9 15 4\n")
        check(j is not None and j["statistic"] == want_x2, f"'-': {j}")
        data = os.path.join(d, "data.txt")
        with open(data, "w", encoding="utf-8") as f:
            f.write("# values\n1 2 3\n4\n5\n")
        # 1..5: s^2 = 2.5, n = 5; sigma0^2 = 2: statistic 5, df 4.
        j = run_json(program, ["--variance", "--data", data, "2"])
        check(j is not None and j["statistic"] == 5 and j["df"] == 4, f"--data: {j}")

    # Mendel's peas: proportions, counts, and the second row; all the same.
    obs = "315 108 101 32\n"
    for args, text in [(["--expected", "0.5625,0.1875,0.1875,0.0625"], obs),
                       (["--expected", "9 3 3 1"], obs),
                       ([], obs + "9 3 3 1\n"),
                       ([], "315,9\n108,3\n101,3\n32,1\n")]:
        j = run_json(program, ["--gof"] + args, text)
        check(j is not None and j["statistic"] == D("0.470023981") and j["df"] == 3,
              f"gof {args} {text!r}: {j}")
    j = run_json(program, ["--gof", "--estimated", "1"], obs)
    check(j is not None and j["df"] == 2, f"--estimated 1: {j}")
    j = run_json(program, ["--test", "--gof"], "10 20 30\n")
    check(j is not None and j["test"] == "goodness_of_fit" and j["expected"] == [20, 20, 20],
          f"uniform: {j}")
    j = run_json(program, ["--variance", "25", "0.8", "1", "--alpha", "0.1"])
    check(j is not None and j["ci_variance"][0] == D("0.527254839"), f"--alpha: {j}")
    j = run_json(program, ["--test", "--digits", "15"], "12 5 7\n9 15 4\n")
    # 77285/12936 = 5.97441249226963512...
    check(j is not None and j["statistic"] == D("5.97441249226964"), f"--digits 15: {j}")


def group_refusals(program, ref):
    cases = [
        (["--test"], "12 -5 7\n9 15 4\n", "1 行 2 列の度数 「-5」 が負です。度数は 0 以上の整数です。"),
        (["--test"], "12 5.5 7\n9 15 4\n", "1 行 2 列の度数 「5.5」 が整数ではありません。"),
        (["--test"], "12 5 7\n9 x 4\n", "2 行 2 列の 「x」 は数として読めません。"),
        (["--test"], "0 5 7\n0 15 4\n", "1 列目の合計が 0 です。"),
        (["--test"], "12 5 7\n", "表には 2 行以上、2 列以上が必要です (1 行 3 列)。"),
        (["--test"], "12 5 7\n9 15\n", "2 行目の値の数 (2) が 1 行目 (3) と異なります。"),
        (["--test", "--yates"], "12 5 7\n9 15 4\n", "イェイツの補正は 2×2 表にだけ使えます。"),
        (["--gof", "--expected", "0.5,0.3"], "10 20\n", "期待比率の合計 0.8 が 1 ではありません。"),
        (["--variance", "1", "2", "1"], "", "標本の大きさ n 「1」 は 2 から 2147483647 の整数です。"),
        (["--variance", "10", "2", "0"], "", "σ0² 「0」 は正の数です。"),
        (["--test", "--alpha", "1.5"], "1 2\n3 4\n", "有意水準 α 「1.5」 は 0 と 1 の間の数です。"),
    ]
    for args, stdin, message in cases:
        status, out, err = run(program, args, stdin)
        check(status == 2 and out == "" and err == message + "\n",
              f"{args} {stdin!r}: status {status}, out {out!r}, err {err!r}")
    # Too large: 101 columns.
    status, out, err = run(program, ["--test"], ("1 " * 101 + "\n") * 2)
    check(status == 2 and err.startswith("表が大きすぎます"), f"101 columns: {status} {err!r}")
    # The command line's own mistakes.
    for args in (["--test", "--bogus"], ["--test", "a", "b"], ["--variance", "10", "2"],
                 ["--test", "--expected", "1,2"], ["--gof", "--yates"]):
        status, out, err = run(program, args, "1 2\n3 4\n")
        check(status == 2 and out == "" and err.startswith("chisquare: ") and "使い方" in err,
              f"{args}: {status} {err!r}")
    status, out, err = run(program, ["--test", "/nonexistent/table.csv"])
    check(status == 1 and err == "chisquare: /nonexistent/table.csv: No such file or directory\n",
          f"missing file: {status} {err!r}")
    with open("/dev/full", "w") as full:
        p = subprocess.run([program, "--test"], input=b"1 2\n3 4\n", stdout=full,
                           capture_output=False, stderr=subprocess.PIPE, timeout=TIMEOUT)
    check(p.returncode == 1 and p.stderr.decode() == "chisquare: No space left on device\n",
          f"/dev/full: {p.returncode} {p.stderr!r}")


def main():
    group, program, ref = sys.argv[1:4]
    if group == "reference":
        check_digits(program, ref)
    {"reference": group_reference, "report": group_report, "input": group_input,
     "refusals": group_refusals}[group](program, ref)
    for f in failures:
        print("FAIL:", f)
    print(f"{group}: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
