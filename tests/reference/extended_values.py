"""Extended (64-bit significand) values for the reference scripts of
gamma/elementary.h: rounding to them, their hexadecimal literals (as the
tests read them), steps of units in their last place, and a value as an
exponent and two extended parts. Imported by
make_elementary_exp.py, make_elementary_log.py and make_elementary_erfc.py;
each sets mpmath's working precision itself."""

from mpmath import mp, mpf, log, floor


def extended(v):
    """v rounded to nearest to a 64-bit significand (no range limit)."""
    with mp.workprec(64):
        return +v


def literal(v):
    if v == 0:
        return "0x0p+0"
    sign = "-" if v < 0 else ""
    man, e = v.man, v.exp
    while man < 2 ** 63:
        man *= 2
        e -= 1
    assert man < 2 ** 64
    return "%s0x%Xp%d" % (sign, man, e)


def ulp_steps(x, n):
    """x moved by n units of its last place (64-bit significand)."""
    if x == 0:
        return x
    e = int(floor(log(abs(x), 2))) - 63
    return extended(x + n * mpf(2) ** e)


def split(v):
    """v > 0 as e, hi, lo with v = (hi + lo) 2^e, 1 <= hi <= 2 and lo the
    extended nearest to the rest, tab-separated as the tables write it."""
    e = int(floor(log(v, 2)))
    s = v * mpf(2) ** -e
    if s >= 2:
        e, s = e + 1, s / 2
    if s < 1:
        e, s = e - 1, s * 2
    hi = extended(s)
    lo = extended(s - hi)
    assert 1 <= hi <= 2 and abs(hi + lo - s) <= mpf(2) ** -128 * s
    return "%d\t%s\t%s" % (e, literal(hi), literal(lo))
