#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the workbench and walks its window as a screen reader does, over AT-SPI: every
button, check box, field, spin box and lamp shown must have a name of its own, not empty, and
the drop-downs must all be there.

A drop-down's name is not checked here: on Linux Qt gives AT-SPI a drop-down's current value
as its name and leaves its caption to the label relation, so several read "0". Their spoken
names are checked through QAccessible (tst_accessiblenames).

Usage: atspi_walk.py WORKBENCH zh|en. Exits 77 (skipped) when no AT-SPI bus can be had."""
import collections
import os
import subprocess
import sys
import time

SKIP = 77


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


try:
    import pyatspi
except ImportError:
    skip("python3-pyatspi is not installed")

NAMED = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
}
# The drop-downs shown on the main page.
DROP_DOWNS = 12


def find_application(process, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            sys.exit("the workbench ended early (%d)" % process.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == process.pid and app.childCount:
                    frame = app.getChildAtIndex(0)
                    if frame is not None and frame.childCount:
                        return frame
            except Exception:  # an application that left while being asked
                continue
        time.sleep(0.5)
    return None


def listed(node, role, states):
    if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
        return states.contains(pyatspi.STATE_EDITABLE)
    # Qt gives its lamps (indicators) no AT-SPI role of their own; the status bar's size grip
    # is the only other such object.
    if role == pyatspi.ROLE_UNKNOWN:
        return node.parent is None or node.parent.getRole() != pyatspi.ROLE_STATUS_BAR
    return role in NAMED


def walk(node, found, drop_downs, path=""):
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        return
    role = node.getRole()
    if role == pyatspi.ROLE_COMBO_BOX:
        drop_downs.append(path)
    elif listed(node, role, states):
        found[(node.name or "").strip()].append("%s %s" % (node.getRoleName(), path))
    # A drop-down's or spin box's own field is read with it.
    if role in (pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON):
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, found, drop_downs, "%s/%d" % (path, i))


def main():
    workbench, language = sys.argv[1], sys.argv[2]
    # Without an accessibility bus the library ends the process, so ask in another one first.
    try:
        probe = subprocess.run(
            [sys.executable, "-c", "import pyatspi; pyatspi.Registry.getDesktop(0).childCount"],
            capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        skip("no AT-SPI bus: no answer within a minute")
    if probe.returncode != 0:
        lines = (probe.stderr or "").strip().splitlines()
        skip("no AT-SPI bus: %s" % (lines[-1] if lines else "exit %d" % probe.returncode))
    env = dict(os.environ)
    env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb",
                "LANGUAGE": "", "LC_ALL": "zh_CN.UTF-8" if language == "zh" else "en_US.UTF-8"})
    # libxkbcommon-x11 (under Qt's X11 platform) reads a key map name with strndup past its
    # buffer's end without a terminating zero; the strict string check reports that library.
    env["ASAN_OPTIONS"] = ":".join(option for option in env.get("ASAN_OPTIONS", "").split(":")
                                   if option and not option.startswith("strict_string_checks"))
    process = subprocess.Popen([workbench], env=env)
    try:
        frame = find_application(process, 60)
        if frame is None:
            sys.exit("the workbench never showed its window over AT-SPI")
        # Let the first layout and texts settle before reading names.
        time.sleep(2)
        found = collections.defaultdict(list)
        drop_downs = []
        walk(frame, found, drop_downs)
    finally:
        process.terminate()
        process.wait(30)
    count = sum(len(owners) for owners in found.values())
    problems = ["%r: %s" % (name, ", ".join(owners))
                for name, owners in sorted(found.items()) if not name or len(owners) > 1]
    print("%s: %d controls, %d names, %d drop-downs" % (language, count, len(found),
                                                        len(drop_downs)))
    # The window speaks the language asked for.
    stop = {"zh": "立即停止", "en": "Stop now"}[language]
    if not any(name.startswith(stop) for name in found):
        problems.append("no button named %r: not in the language asked for" % stop)
    if count < 100:
        problems.append("only %d controls found" % count)
    if len(drop_downs) < DROP_DOWNS:
        problems.append("%d drop-downs found, not %d" % (len(drop_downs), DROP_DOWNS))
    for problem in problems:
        print("PROBLEM " + problem)
    sys.exit(1 if problems else 0)


main()
