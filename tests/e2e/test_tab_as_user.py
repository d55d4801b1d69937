#!/usr/bin/python3
"""The distribution window's tab 検定 used as a person uses it, from outside
the program.

Starts `chisquare --distribution` on a private X server with a private
session and accessibility bus, finds the tab 検定 through AT-SPI and clicks
it, clicks the first cell of the grid 度数 and types the 2 x 2 table
3 1 / 1 3 with synthetic X input (Tab from cell to cell, Return at the end),
reads the p-value the tab shows (0.157299207: R's chisq.test gives
1.5729920705028447e-01 for it, tests/reference/stat_tests_r.tsv), then
closes the window as a close box would and checks that the program exits
with status 0.

    test_tab_as_user.py PATH/TO/chisquare

With CHISQUARE_SCREENSHOT=FILE.png in the environment it also adds a
column, types the 2 x 3 table 12 5 7 / 9 15 4 and writes the window's
picture to FILE.png (README's docs/test_tab.png).

Needs what calculate_as_user.py needs, whose helpers it uses.
"""

import os
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calculate_as_user import (Failure, centre, click, close_as_a_close_box, find,  # noqa: E402
                               focused_x_window, main_of, text_of, top_level, type_text,
                               wait_for)

TITLE = "カイ二乗分布"
EXPECTED_P = "0.157299207"


def press(display, keysym_name):
    from Xlib import X, XK
    from Xlib.ext import xtest
    code = display.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    xtest.fake_input(display, X.KeyPress, code)
    xtest.fake_input(display, X.KeyRelease, code)
    display.sync()


def write_png(path, width, height, bgrx):
    """A 24-bit PNG of an X image of 32 bits a pixel (B, G, R, unused)."""
    rows = b"".join(b"\0" + bytes(v for i in range(width) for v in
                                  (bgrx[(y * width + i) * 4 + 2], bgrx[(y * width + i) * 4 + 1],
                                   bgrx[(y * width + i) * 4]))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height,
                                                                     8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def use(a11y_app, app, display_name, Atspi):
    frame = wait_for("a window titled %s" % TITLE,
                     lambda: top_level(a11y_app, lambda name: TITLE in name))
    d, window = focused_x_window(display_name, app)

    def showing(node):
        return node.get_state_set().contains(Atspi.StateType.SHOWING)

    tab = wait_for("the tab 検定", lambda: find(
        frame, lambda n: n.get_role() == Atspi.Role.PAGE_TAB and "検定" in (n.get_name() or "")))
    click(d, *centre(tab, Atspi))
    grid = wait_for("the grid 度数 shown", lambda: find(
        frame, lambda n: n.get_name() == "度数" and n.get_role() == Atspi.Role.TABLE
        and showing(n)))
    p_edit = wait_for("the box p 値", lambda: find(
        frame, lambda n: n.get_name() == "p 値" and "EditableText" in n.get_interfaces()
        and showing(n)))

    first = wait_for("the grid's first cell", lambda: Atspi.Table.get_accessible_at(grid, 0, 0))
    click(d, *centre(first, Atspi))
    for i, count in enumerate(["3", "1", "1", "3"]):
        type_text(d, count)
        press(d, "Tab" if i < 3 else "Return")

    try:
        shown = wait_for("the p-value", lambda: text_of(p_edit, Atspi) == EXPECTED_P and EXPECTED_P)
    except Failure:
        raise Failure("p 値 reads %r, expected %r" % (text_of(p_edit, Atspi), EXPECTED_P))

    screenshot = os.environ.get("CHISQUARE_SCREENSHOT")
    if screenshot:
        from Xlib import X
        # The whole window on the server's 1024 x 768 screen.
        window.configure(x=0, y=0, width=1000, height=720)
        d.sync()
        time.sleep(0.5)
        add = find(frame, lambda n: n.get_name() == "列を追加" and showing(n))
        click(d, *centre(add, Atspi))
        wait_for("a third column", lambda: Atspi.Table.get_n_columns(grid) == 3)
        click(d, *centre(Atspi.Table.get_accessible_at(grid, 0, 0), Atspi))
        for i, count in enumerate(["12", "5", "7", "9", "15", "4"]):
            type_text(d, count)
            press(d, "Tab" if i < 5 else "Return")
        wait_for("the 2 x 3 p-value", lambda: text_of(p_edit, Atspi) == "0.0504281239")
        time.sleep(0.5)
        # The window's area of the screen, as much of it as lies on it.
        root = d.screen().root
        g = window.get_geometry()
        at = window.translate_coords(root, 0, 0)
        x0, y0 = max(0, at.x), max(0, at.y)
        w = min(g.width, d.screen().width_in_pixels - x0)
        h = min(g.height, d.screen().height_in_pixels - y0)
        image = root.get_image(x0, y0, w, h, X.ZPixmap, 0xffffffff)
        write_png(screenshot, w, h, image.data)

    close_as_a_close_box(d, window, app)
    print("3 1 / 1 3 typed in 検定: p %r; closed by WM_DELETE_WINDOW, status 0" % shown)


def main():
    main_of("test_tab_as_user.py", ["--distribution"], use)


if __name__ == "__main__":
    main()
