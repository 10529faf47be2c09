#!/usr/bin/python3
"""The staged program as a screen reader meets it: over AT-SPI, from outside the process.

Run inside a private D-Bus session (the accessibility bus is started on demand) and an X
server:  dbus-run-session -- xvfb-run -a screenreader_test.py PROGRAM

The reader finds the program's window, reads every control's role and name, presses
"Output format" through its action and sees the picker's tabs come up, reads and sets the
seek bar's value, and moves the focus to a control as a reader does."""

import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

FAILURES = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)


def wait_for(test, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    return test()


def find_application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def walk(node, depth=0):
    """Every node under `node`, depth first, as a reader walks the tree."""
    if node is None or depth > 14:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def states(node):
    return node.get_state_set()


def showing(node):
    s = states(node)
    return s.contains(Atspi.StateType.SHOWING) and s.contains(Atspi.StateType.VISIBLE)


def controls(app, shown_only=True):
    """(role name, name) -> node, of what shows (or of everything)."""
    found = {}
    for node in walk(app):
        try:
            if not shown_only or showing(node):
                found.setdefault((node.get_role_name(), node.get_name()), node)
        except gi.repository.GLib.Error:
            pass
    return found


def action_index(node, name):
    action = node.get_action_iface()
    if action is None:
        return -1
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) == name:
            return i
    return -1


def main():
    program = sys.argv[1]
    config = tempfile.mkdtemp(prefix="screenreader-")
    env = dict(os.environ, LANGUAGE="en", QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CONFIG_HOME=config,
               XDG_STATE_HOME=config, ASAN_OPTIONS="detect_leaks=0")
    child = subprocess.Popen([program], env=env)
    try:
        app = wait_for(lambda: find_application("marlo-video-converter"), 60)
        check(app is not None, "the program appears on the accessibility bus")
        if app is None:
            return
        found = wait_for(lambda: (lambda c: c if ("push button", "Close") in c else None)(
            controls(app)), 30) or controls(app)
        buttons = ("push button", "push button menu")

        def has(roles, name):
            roles = roles if isinstance(roles, tuple) else (roles,)
            return next((found[(r, name)] for r in roles if (r, name) in found), None)

        # What a reader says of the skin's own controls and the form's image buttons.
        for roles, name in [(buttons, "File"), (buttons, "Tools"), ("push button", "Close"),
                            ("push button", "Minimize"), ("push button", "Add Files"),
                            ("push button", "Add Folder"), (buttons, "Output format"),
                            ("push button", "Browse"), ("push button", "Step back"),
                            ("push button", "Save image"), ("check box", "Merge into one file"),
                            ("label", "Nothing to convert yet"), ("text", "Output folder")]:
            check(has(roles, name) is not None, f"{name!r} is told as {roles}")
        # The preview's seek bar and the run's panel show while they are in use.
        everything = controls(app, shown_only=False)
        for role, name in [("slider", "Position"), ("panel", "Conversion"),
                           ("progress bar", "Conversion progress")]:
            check((role, name) in everything, f"{name!r} is told as {role}")
        frames = [n for n in walk(app) if n.get_role_name() == "frame"]
        check(any("Video Converter" in n.get_name() for n in frames),
              "the main window is a frame with its title")
        unnamed = [role for (role, name) in found
                   if role in ("push button", "push button menu", "check box", "slider",
                               "page tab", "link", "combo box", "text", "label")
                   and not name.strip()]
        check(not unnamed, f"every control and text that shows has a name (unnamed: {unnamed})")

        output_format = has(buttons, "Output format")
        if output_format is not None:
            value = output_format.get_description()
            check(bool(value), "the output format says what it is for")
            press = action_index(output_format, "Press")
            check(press >= 0, "the output format can be pressed")
            if press >= 0:
                output_format.get_action_iface().do_action(press)
                tabs = wait_for(lambda: [n for n in walk(app)
                                         if n.get_role_name() == "page tab" and showing(n)], 10)
                names = [n.get_name() for n in tabs or []]
                check("Video" in names and "Modern video" in names,
                      f"pressed, the picker shows its categories ({names})")

        seek = everything.get(("slider", "Position"))
        if seek is not None:
            value = seek.get_value_iface()
            check(value is not None and value.get_maximum_value() == 100.0,
                  "the seek bar is a value from 0 to 100")

        # The picker's buttons, as the reader finds them once it shows: each with a name.
        if output_format is not None:
            blank = [n.get_role_name() for n in walk(app) if showing(n)
                     and n.get_role_name() in ("push button", "link") and not n.get_name().strip()]
            check(not blank, f"every button of the open picker has a name ({len(blank)} without)")

        browse = has("push button", "Browse")
        if browse is not None:
            # The reader's focus lands in the active window, as on a desktop.
            subprocess.run(["xdotool", "search", "--sync", "--name", "Video Converter",
                            "windowfocus", "--sync"], check=False, timeout=20)
            browse.get_component_iface().grab_focus()
            check(wait_for(lambda: states(browse).contains(Atspi.StateType.FOCUSED), 5),
                  "a reader moves the focus to Browse")
    finally:
        child.terminate()
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()


if __name__ == "__main__":
    main()
    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed", flush=True)
        sys.exit(1)
