#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the workbench and walks its window as a screen reader does, over AT-SPI, on the
main page and then on the monitor's: every button, check box, field, drop-down, spin box and
lamp shown must have a name of its own, not empty. A drop-down is named by its caption, not by
the value it holds, and still holds that value: in its text field, or chosen in its list.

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
# The drop-downs on the main page and the monitor's.
DROP_DOWNS = 13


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


def value_of(drop_down):
    """What a drop-down holds, as a screen reader finds it: its text field's text, or the
    entry chosen in its list."""
    for i in range(drop_down.childCount):
        child = drop_down.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_TEXT:
            return child.queryText().getText(0, -1)
        if child.getRole() == pyatspi.ROLE_LIST:
            rows = child.queryTable().getSelectedRows()
            if rows:
                return child.getChildAtIndex(rows[0]).name
    return None


def walk(node, found, drop_downs, path=""):
    """Gathers the controls shown under node: found maps each name to the paths named so,
    drop_downs each drop-down's path to its name and value."""
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        return
    role = node.getRole()
    if role == pyatspi.ROLE_COMBO_BOX:
        drop_downs[path] = ((node.name or "").strip(), value_of(node))
    if role == pyatspi.ROLE_COMBO_BOX or listed(node, role, states):
        found[(node.name or "").strip()].append("%s %s" % (node.getRoleName(), path))
    # A drop-down's or spin box's own field is read with it.
    if role in (pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON):
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, found, drop_downs, "%s/%d" % (path, i))


def show_last_page(frame):
    """Presses the last page tab (the monitor's), as a screen reader's user would."""
    stack = [frame]
    while stack:
        node = stack.pop()
        if node.getRole() == pyatspi.ROLE_PAGE_TAB_LIST:
            # The strip's scroll arrows stand after its tabs.
            tabs = [node.getChildAtIndex(i) for i in range(node.childCount)]
            tabs = [tab for tab in tabs if tab is not None and tab.getRole() == pyatspi.ROLE_PAGE_TAB]
            action = tabs[-1].queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "Press":
                    return action.doAction(i)
            return False
        stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
    return False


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
        # Names are told apart among what is shown together: one page and what stands
        # beside the pages.
        pages = [collections.defaultdict(list)]
        drop_downs = {}
        walk(frame, pages[0], drop_downs)
        if not show_last_page(frame):
            sys.exit("the monitor's page tab could not be pressed")
        time.sleep(1)
        pages.append(collections.defaultdict(list))
        walk(frame, pages[1], drop_downs)
    finally:
        process.terminate()
        process.wait(30)
    problems = []
    for page, found, least in zip(("main page", "monitor page"), pages, (100, 20)):
        count = sum(len(owners) for owners in found.values())
        print("%s, %s: %d controls, %d names" % (language, page, count, len(found)))
        problems += ["%s: %r: %s" % (page, name, ", ".join(owners))
                     for name, owners in sorted(found.items()) if not name or len(owners) > 1]
        if count < least:
            problems.append("%s: only %d controls found" % (page, count))
    print("%s: %d drop-downs" % (language, len(drop_downs)))
    for path, (name, value) in sorted(drop_downs.items()):
        if not value:
            problems.append("drop-down %s (%r) holds no value" % (path, name))
        elif name == value.strip():
            problems.append("drop-down %s is named by its value %r" % (path, value))
    # The window speaks the language asked for.
    stop = {"zh": "立即停止", "en": "Stop now"}[language]
    if not any(name.startswith(stop) for name in pages[0]):
        problems.append("no button named %r: not in the language asked for" % stop)
    if len(drop_downs) < DROP_DOWNS:
        problems.append("%d drop-downs found, not %d" % (len(drop_downs), DROP_DOWNS))
    for problem in problems:
        print("PROBLEM " + problem)
    sys.exit(1 if problems else 0)


main()
