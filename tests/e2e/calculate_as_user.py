#!/usr/bin/python3
"""The calculator used as a person uses it, from outside the program.

Starts the real executable on a private X server (Xvfb) with a private
session bus and accessibility bus, finds its window through AT-SPI, clicks
into the two edit boxes and types p = 0.05 and df = 1 with synthetic X input
(XTEST), clicks 計　算, reads the result line through AT-SPI, then closes the
window with a WM_DELETE_WINDOW message as a close box would and checks that
the program exits with status 0.

    calculate_as_user.py PATH/TO/chisquare

Needs Debian's python3-gi, gir1.2-atspi-2.0 and python3-xlib, and xvfb,
dbus-daemon and at-spi2-core. Every process it starts gets its own process
group, which is ended when the test ends, however it ends.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

EXPECTED = "     限界値 = 3.84145882"
PROMPT = "pに値を設定して計算ボタンをクリックして下さい"
P_EDIT = "上側確率 p ="      # accessible names: the captions beside the boxes
DF_EDIT = "df ="
CALC = "計\u3000算"
STEP_TIMEOUT = 20.0          # seconds for any one thing to happen


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=STEP_TIMEOUT, interval=0.02):
    """Calls probe until it returns something other than None or False."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value is not None and value is not False:
                return value
        except Exception as e:  # an object may vanish or not answer yet
            last_error = e
        time.sleep(interval)
    raise Failure("timed out waiting for %s%s" % (what, "" if last_error is None else " (%s)" % last_error))


class Processes:
    """Children, each in its own process group, ended in reverse order."""

    def __init__(self):
        self.children = []

    def start(self, args, **kw):
        p = subprocess.Popen(args, start_new_session=True, **kw)
        self.children.append(p)
        return p

    def end_all(self):
        for p in reversed(self.children):
            self.end(p)

    @staticmethod
    def live_members(pgid):
        """Processes of the group that are still running (not zombies)."""
        live = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[2]) == pgid and fields[0] != "Z":
                live.append(int(entry))
        return live

    def end(self, p):
        """Ends p and everything in its process group (p's pid is the group's id)."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(p.pid, sig)
            except ProcessLookupError:
                pass
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                if p.poll() is not None and not self.live_members(p.pid):
                    return
                time.sleep(0.02)
        p.poll()


def start_xvfb(procs):
    read_fd, write_fd = os.pipe()
    # -noreset: without it the server resets when its last client leaves
    # (the bus launcher connects briefly), refusing connections meanwhile.
    procs.start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    data = b""
    deadline = time.monotonic() + STEP_TIMEOUT
    with os.fdopen(read_fd, "rb", buffering=0) as r:
        while not data.endswith(b"\n") and time.monotonic() < deadline:
            chunk = r.read(16)
            if not chunk:
                break
            data += chunk
    if not data.strip():
        raise Failure("Xvfb did not report a display")
    return ":" + data.decode().strip()


def start_session_bus(procs, env):
    bus = procs.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    address = bus.stdout.readline().decode().strip()
    if not address:
        raise Failure("dbus-daemon did not print its address")
    return address


def x_window_of(display, pid):
    """The program's mapped top-level window that takes WM_DELETE_WINDOW."""
    from Xlib import X
    root = display.screen().root
    pid_atom = display.intern_atom("_NET_WM_PID")
    delete = display.intern_atom("WM_DELETE_WINDOW")
    for w in root.query_tree().children:
        prop = w.get_full_property(pid_atom, X.AnyPropertyType)
        if prop is None or list(prop.value) != [pid]:
            continue
        if w.get_attributes().map_state != X.IsViewable:
            continue
        if delete in (w.get_wm_protocols() or []):
            return w
    return None


def focus(display, window):
    from Xlib import X
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    display.sync()


def click(display, x, y):
    from Xlib import X
    from Xlib.ext import xtest
    xtest.fake_input(display, X.MotionNotify, x=x, y=y)
    display.sync()
    xtest.fake_input(display, X.ButtonPress, 1)
    xtest.fake_input(display, X.ButtonRelease, 1)
    display.sync()


KEY_NAMES = {".": "period", ",": "comma", "-": "minus", " ": "space", "$": "dollar"}


def type_text(display, text):
    from Xlib import X, XK
    from Xlib.ext import xtest
    shift = display.keysym_to_keycode(XK.XK_Shift_L)
    for ch in text:
        keysym = XK.string_to_keysym(KEY_NAMES.get(ch, ch))
        codes = list(display.keysym_to_keycodes(keysym))
        if not codes:
            raise Failure("no key for %r on this keyboard" % ch)
        code, index = min(codes, key=lambda c: c[1])
        if index == 1:
            xtest.fake_input(display, X.KeyPress, shift)
        xtest.fake_input(display, X.KeyPress, code)
        xtest.fake_input(display, X.KeyRelease, code)
        if index == 1:
            xtest.fake_input(display, X.KeyRelease, shift)
        display.sync()


def find(node, test, depth=0):
    if test(node):
        return node
    if depth > 12:
        return None
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            found = find(child, test, depth + 1)
            if found is not None:
                return found
    return None


def top_level(a11y_app, test):
    """The application's top-level window whose accessible name passes test
    (Qt names it by its caption), or None."""
    for i in range(a11y_app.get_child_count()):
        w = a11y_app.get_child_at_index(i)
        if w is not None and test(w.get_name() or ""):
            return w
    return None


def edit_box(frame, name):
    return wait_for("the edit box " + name,
                    lambda: find(frame, lambda n: n.get_name() == name
                                 and "EditableText" in n.get_interfaces()))


def focused_x_window(display_name, app):
    """A connection to the X server and the program's window on it, which
    then has the input focus."""
    from Xlib import display as xdisplay
    d = xdisplay.Display(display_name)
    window = wait_for("its X window", lambda: x_window_of(d, app.pid))
    focus(d, window)
    return d, window


def centre(node, Atspi):
    ext = node.get_extents(Atspi.CoordType.SCREEN)
    return ext.x + ext.width // 2, ext.y + ext.height // 2


def text_of(node, Atspi):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def type_into(d, node, typed, Atspi):
    """Clicks into the edit box, waits for its focus, types and waits for
    the text to show."""
    click(d, *centre(node, Atspi))
    wait_for("the focus in " + node.get_name(),
             lambda: node.get_state_set().contains(Atspi.StateType.FOCUSED))
    type_text(d, typed)
    wait_for("%r in %s" % (typed, node.get_name()), lambda: text_of(node, Atspi) == typed)


def dump(node, depth=0, out=None):
    out = [] if out is None else out
    try:
        out.append("  " * depth + "%s %r" % (node.get_role_name(), node.get_name()))
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None and depth < 12:
                dump(child, depth + 1, out)
    except Exception as e:
        out.append("  " * depth + "(%s)" % e)
    return out


def run(command, use):
    """Starts the program (command: its path and arguments) in a private X
    and accessibility session, finds it on the accessibility bus and hands
    it to use(a11y_app, app, display_name, Atspi)."""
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

        # This process is the AT-SPI client: it finds the buses as the
        # program does, through the session bus (never AT_SPI_BUS_ADDRESS).
        os.environ.update(env)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi

        app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        app = procs.start(command, env=app_env)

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
    """Types the inputs, calculates, reads the result and closes the window."""
    def named(role, name):
        return lambda n: n.get_role() == role and n.get_name() == name

    # The top-level widget is a child of the application named by its
    # caption (Qt gives a plain QWidget window the role "filler").
    frame = wait_for("its window", lambda: top_level(a11y_app, lambda name: name == "Form1"))
    label = wait_for("the result line", lambda: find(frame, named(Atspi.Role.LABEL, PROMPT)))
    button = wait_for("the Calculate button", lambda: find(frame, named(Atspi.Role.PUSH_BUTTON, CALC)))
    p_edit, df_edit = edit_box(frame, P_EDIT), edit_box(frame, DF_EDIT)

    d, window = focused_x_window(display_name, app)
    for node, typed in ((p_edit, "0.05"), (df_edit, "1")):
        type_into(d, node, typed, Atspi)

    click(d, *centre(button, Atspi))
    shown = wait_for("a result", lambda: label.get_name() if label.get_name() != PROMPT else None)
    if shown != EXPECTED:
        raise Failure("the result line reads %r, expected %r" % (shown, EXPECTED))

    close_as_a_close_box(d, window, app)
    print("result %r; closed by WM_DELETE_WINDOW, status 0" % shown)


def close_as_a_close_box(d, window, app):
    """WM_PROTOCOLS / WM_DELETE_WINDOW to the window, as a close box sends
    it; the program must then end with status 0."""
    from Xlib import X
    from Xlib.protocol import event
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


def main_of(script, arguments, use):
    """The script's entry: PATH/TO/chisquare, run with the arguments."""
    if len(sys.argv) != 2:
        sys.exit("usage: %s PATH/TO/chisquare" % script)
    try:
        run([os.path.abspath(sys.argv[1])] + arguments, use)
    except Failure as e:
        print("FAIL:", e, file=sys.stderr)
        sys.exit(1)


def main():
    main_of("calculate_as_user.py", [], use)


if __name__ == "__main__":
    main()
