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
from calculate_as_user import (Failure, click, close_as_a_close_box, find, focus,  # noqa: E402
                               main_of, type_text, wait_for, x_window_of)

TITLE = "カイ二乗分布"
EXPECTED_X = "11.0704977"


def use(a11y_app, app, display_name, Atspi):
    from Xlib import X, display as xdisplay
    from Xlib.protocol import event

    def top_level():
        for i in range(a11y_app.get_child_count()):
            w = a11y_app.get_child_at_index(i)
            if w is not None and TITLE in (w.get_name() or ""):
                return w
        return None

    frame = wait_for("a window titled %s" % TITLE, top_level)

    def edit(name):
        return wait_for("the edit box " + name,
                        lambda: find(frame, lambda n: n.get_name() == name
                                     and "EditableText" in n.get_interfaces()))

    df_edit, p_edit, x_edit = edit("自由度"), edit("確率"), edit("x")
    wait_for("the picture グラフ", lambda: find(frame, lambda n: n.get_name() == "グラフ"))

    d = xdisplay.Display(display_name)
    window = wait_for("its X window", lambda: x_window_of(d, app.pid))
    focus(d, window)

    def centre(node):
        ext = node.get_extents(Atspi.CoordType.SCREEN)
        return ext.x + ext.width // 2, ext.y + ext.height // 2

    def text_of(node):
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))

    for node, typed in ((df_edit, "5"), (p_edit, "0.05")):
        click(d, *centre(node))
        wait_for("the focus in " + node.get_name(),
                 lambda: node.get_state_set().contains(Atspi.StateType.FOCUSED))
        type_text(d, typed)
        wait_for("%r in %s" % (typed, node.get_name()), lambda: text_of(node) == typed)

    try:
        shown = wait_for("the bound x", lambda: text_of(x_edit) == EXPECTED_X and EXPECTED_X)
    except Failure:
        raise Failure("x reads %r, expected %r" % (text_of(x_edit), EXPECTED_X))

    close_as_a_close_box(d, window, app)
    print("df 5, 確率 0.05: x %r; closed by WM_DELETE_WINDOW, status 0" % shown)


def main():
    main_of("distribution_as_user.py", ["--distribution"], use)


if __name__ == "__main__":
    main()
