"""Drives the installer through AT-SPI only, as a screen reader's user does.

Runs inside a D-Bus session of the test's own (dbus-run-session), on the
test's Xvfb display. Starts the installer itself (without NO_AT_BRIDGE, so
that GTK joins the accessibility bus), then, only through the accessible
tree: finds the Install button by role and name, reads the licence check
box's state, opens the setting panel, reads the language list, presses
Close and reads the message box that asks, answers No, presses Install,
reads the progress bar's value while the installation runs, presses Start
on the finish page and waits for the installer to end. The events the
installer announced on the way are checked too (the panel's controls
added, the progress bar's value changed). The main window's tree as read,
and the box's, are written to TREE.

usage: screen_reader_client.py TREE OUTPUT -- INSTALLER-COMMAND...

Exit 0 when every check passed, 1 otherwise; each failed check is printed
as a line starting with FAIL.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WINDOW_TITLE = "Zendrik Setup"
LICENCE_NAME = "I've read and agreed to Zendrik License Agreement"
LANGUAGES = ["English", "日本語", "Español", "Deutsch", "Français", "Русский", "Português"]

failures = []
# (event type, role of its source), in the order they came.
events = []


def on_event(event):
    try:
        role = event.source.getRoleName() if event.source is not None else ""
    except Exception:  # the source went away
        role = ""
    events.append((event.type, role))


def pump(seconds):
    """Lets the client's loop deliver events for seconds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def announced(kind, role):
    return any(t.startswith(kind) and r == role for t, r in events)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    failures.append(message)


def wait_for(what, seconds, probe):
    """probe() every 0.2 s until it answers something; None after seconds
    (a guard against a hang, not a measure of speed)."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = probe()
        except Exception:  # an object that went away while we looked
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
            return None
        pump(0.2)


def main_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == WINDOW_TITLE:
                return window
    return None


def find_dialog(window):
    app = window.getApplication()
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getRole() == pyatspi.ROLE_DIALOG and \
                child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find(root, role, name=None, showing=True):
    for node, _ in walk(root):
        if node.getRole() != role or (name is not None and node.name != name):
            continue
        if showing and not node.getState().contains(pyatspi.STATE_SHOWING):
            continue
        return node
    return None


def describe(root):
    lines = []
    for node, depth in walk(root):
        states = node.getState()
        marks = [label for state, label in ((pyatspi.STATE_FOCUSABLE, "focusable"),
                                            (pyatspi.STATE_FOCUSED, "focused"),
                                            (pyatspi.STATE_CHECKED, "checked"),
                                            (pyatspi.STATE_SELECTED, "selected"),
                                            (pyatspi.STATE_ENABLED, "enabled"),
                                            (pyatspi.STATE_SHOWING, "showing"))
                 if states.contains(state)]
        try:
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            place = " at %d,%d %dx%d" % (extents.x, extents.y, extents.width, extents.height)
        except NotImplementedError:
            place = ""
        actions = ""
        try:
            action = node.queryAction()
            actions = " actions=" + ",".join(action.getName(i) for i in range(action.nActions))
        except NotImplementedError:
            pass
        value = ""
        try:
            value = " value=%g" % node.queryValue().currentValue
        except NotImplementedError:
            pass
        lines.append("%s[%s] %r (%s)%s%s%s" % ("  " * depth, node.getRoleName(), node.name, " ".join(marks),
                                             place, actions, value))
    return "\n".join(lines) + "\n"


def act(node, what):
    action = node.queryAction()
    if action.nActions < 1 or not action.doAction(0):
        fail("could not act on " + what)
        return False
    return True


def main():
    if len(sys.argv) < 5 or sys.argv[3] != "--":
        print(__doc__.split("\n\n")[2], file=sys.stderr)
        return 2
    tree_file, output = sys.argv[1], sys.argv[2]
    command = sys.argv[4:]
    env = dict(os.environ)
    env.pop("NO_AT_BRIDGE", None)
    with open(output, "w") as out:
        installer = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out)
    try:
        run_checks()
        if not failures:
            ended = wait_for("the installer to end after Start", 60, lambda: installer.poll() is not None)
            if ended and installer.returncode != 0:
                fail("the installer ended with status %d" % installer.returncode)
    finally:
        if installer.poll() is None:
            installer.terminate()
            try:
                installer.wait(10)
            except subprocess.TimeoutExpired:
                installer.kill()
                installer.wait()
        tree = globals().get("tree_text")
        if tree:
            with open(tree_file, "w") as f:
                f.write(tree)
    return 1 if failures else 0


def run_checks():
    global tree_text
    pyatspi.Registry.registerEventListener(on_event, "object:children-changed", "object:state-changed",
                                           "object:property-change:accessible-value", "object:value-changed")
    window = wait_for("the installer's window on the accessibility bus", 60, main_window)
    if window is None:
        return
    install = wait_for("a showing push button named Install", 60,
                       lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Install"))
    if install is None:
        return
    licence = find(window, pyatspi.ROLE_CHECK_BOX, LICENCE_NAME)
    if licence is None:
        fail("no check box named %r" % LICENCE_NAME)
    elif not licence.getState().contains(pyatspi.STATE_CHECKED):
        fail("the licence box is not read as checked")
    if not install.getState().contains(pyatspi.STATE_ENABLED):
        fail("Install is read as disabled while the licence box is checked")
    for name in ("Close", "Minimize"):
        if find(window, pyatspi.ROLE_PUSH_BUTTON, name) is None:
            fail("no push button named %r" % name)

    # The setting panel: its button, then the language list that shows.
    setting = find(window, pyatspi.ROLE_PUSH_BUTTON, "Install Setting")
    if setting is None:
        fail("no push button named 'Install Setting'")
        return
    act(setting, "Install Setting")
    combo = wait_for("the language list to show", 30,
                     lambda: find(window, pyatspi.ROLE_COMBO_BOX, "Select Language :"))
    if combo is not None:
        lists = [combo.getChildAtIndex(i) for i in range(combo.childCount)]
        items = [item.name for lst in lists if lst is not None for item in lst]
        if items != LANGUAGES:
            fail("the language list reads %r" % items)
        selected = [item.name for lst in lists if lst is not None for item in lst
                    if item.getState().contains(pyatspi.STATE_SELECTED)]
        if selected != ["English"]:
            fail("the chosen language reads %r" % selected)
    # The path field is the toolkit's own entry, named after its label.
    if find(window, pyatspi.ROLE_TEXT, "Installation Path:") is None:
        fail("no text field named 'Installation Path:'")
    if not wait_for("the panel's controls to be announced", 10,
                    lambda: announced("object:children-changed:add", "page tab")):
        fail("events seen: %r" % events[-20:])
    tree_text = describe(window)

    # Close asks first: the box is a dialog whose text and buttons are read.
    close = find(window, pyatspi.ROLE_PUSH_BUTTON, "Close")
    if close is None:
        fail("no push button named Close")
    elif act(close, "Close"):
        dialog = wait_for("the message box", 30, lambda: find_dialog(window))
        if dialog is not None:
            tree_text += "\n-- the message box --\n" + describe(dialog)
            if dialog.name != "Are you sure to cancel installation?":
                fail("the box is named %r, not by its question" % dialog.name)
            question = find(dialog, pyatspi.ROLE_LABEL, "Are you sure to cancel installation?")
            if question is None:
                fail("the box's question is not read")
            elif question.queryText().getText(0, -1) != "Are you sure to cancel installation?":
                fail("the box's text reads %r" % question.queryText().getText(0, -1))
            no = find(dialog, pyatspi.ROLE_PUSH_BUTTON, "No")
            if no is not None and act(no, "No"):
                wait_for("the box to close", 30, lambda: find_dialog(window) is None)
            elif no is None:
                fail("the box has no push button named No")

    act(install, "Install")
    progress = wait_for("a showing progress bar", 60, lambda: find(window, pyatspi.ROLE_PROGRESS_BAR))
    if progress is None:
        return
    value = progress.queryValue()
    if value.minimumValue != 0 or value.maximumValue != 100:
        fail("the progress bar's range reads %g..%g" % (value.minimumValue, value.maximumValue))
    first = value.currentValue
    moving = wait_for("the progress bar's value to rise", 120, lambda: value.currentValue > first)
    if moving:
        print("progress read: %g, then %g" % (first, value.currentValue))
        if not wait_for("the progress to be announced", 10,
                        lambda: announced("object:property-change:accessible-value", "progress bar")):
            fail("events seen: %r" % [e for e in events if "progress" in e[1]])
    tree_text += "\n-- the running page --\n" + describe(window)

    start = wait_for("the finish page's Start button", 180,
                     lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Start"))
    if start is not None:
        act(start, "Start")


tree_text = ""

if __name__ == "__main__":
    sys.exit(main())
