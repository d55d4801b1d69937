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
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calculate_as_user import (Failure, Processes, STEP_TIMEOUT, click, dump, find, focus,  # noqa: E402
                               start_session_bus, start_xvfb, type_text, wait_for, x_window_of)

TITLE = "カイ二乗分布"
EXPECTED_X = "11.0704977"


def run(exe):
    procs = Processes()
    runtime = tempfile.TemporaryDirectory(prefix="chisquare-e2e-")
    try:
        os.chmod(runtime.name, 0o700)
        display_name = start_xvfb(procs)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "DBUS_", "AT_SPI", "LC_", "XDG_", "DISPLAY", "WAYLAND"))}
        env.update(DISPLAY=display_name, XDG_RUNTIME_DIR=runtime.name, LANG="C.UTF-8")
        env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(procs, env)
        procs.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ.update(env)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi

        app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        app = procs.start([exe, "--distribution"], env=app_env)

        def application():
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                a = desktop.get_child_at_index(i)
                if a is not None and a.get_process_id() == app.pid:
                    return a
            if app.poll() is not None:
                raise Failure("the program ended early with status %d" % app.returncode)
            return None

        a11y_app = wait_for("the program on the accessibility bus", application)
        try:
            use(a11y_app, app, display_name, Atspi)
        except Failure as e:
            raise Failure("%s\nThe program's accessible objects:\n%s" % (e, "\n".join(dump(a11y_app))))
    finally:
        procs.end_all()
        runtime.cleanup()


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

    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                          data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                      event_mask=X.NoEventMask)
    d.flush()
    try:
        status = app.wait(timeout=STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after WM_DELETE_WINDOW")
    d.close()
    if status != 0:
        raise Failure("the program ended with status %d" % status)
    print("df 5, 確率 0.05: x %r; closed by WM_DELETE_WINDOW, status 0" % shown)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: distribution_as_user.py PATH/TO/chisquare")
    try:
        run(os.path.abspath(sys.argv[1]))
    except Failure as e:
        print("FAIL:", e, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
