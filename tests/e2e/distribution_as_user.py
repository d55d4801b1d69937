#!/usr/bin/python3
"""The distribution window used as a person uses it, from outside the program.

Starts `chisquare --distribution` on a private X server (Xvfb) with a
private session bus and accessibility bus, finds its window through AT-SPI,
clicks into the boxes 自由度 and 確率 and types df = 5 and 0.05 with
synthetic X input (XTEST), reads the bound x that the window shows as it
calculates (11.0704977, the documented example), checks that the picture
グラフ is there, then closes the window with a WM_DELETE_WINDOW message as a
close box would and checks that the program exits with status 0.

    distribution_as_user.py PATH/TO/chisquare

Needs what calculate_as_user.py needs, whose helpers it uses.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calculate_as_user import (Failure, close_as_a_close_box, edit_box, find,  # noqa: E402
                               focused_x_window, main_of, text_of, top_level, type_into,
                               wait_for)

TITLE = "カイ二乗分布"
EXPECTED_X = "11.0704977"


def use(a11y_app, app, display_name, Atspi):
    frame = wait_for("a window titled %s" % TITLE,
                     lambda: top_level(a11y_app, lambda name: TITLE in name))
    df_edit, p_edit, x_edit = (edit_box(frame, name) for name in ("自由度", "確率", "x"))
    wait_for("the picture グラフ", lambda: find(frame, lambda n: n.get_name() == "グラフ"))

    d, window = focused_x_window(display_name, app)
    for node, typed in ((df_edit, "5"), (p_edit, "0.05")):
        type_into(d, node, typed, Atspi)

    try:
        shown = wait_for("the bound x", lambda: text_of(x_edit, Atspi) == EXPECTED_X and EXPECTED_X)
    except Failure:
        raise Failure("x reads %r, expected %r" % (text_of(x_edit, Atspi), EXPECTED_X))

    close_as_a_close_box(d, window, app)
    print("df 5, 確率 0.05: x %r; closed by WM_DELETE_WINDOW, status 0" % shown)


def main():
    main_of("distribution_as_user.py", ["--distribution"], use)


if __name__ == "__main__":
    main()
