#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The AT-SPI walk (atspi_walk.py) in Chinese and in English, each under its own X server and
# session bus. Skipped (77), with the reason, when those cannot be had here.
set -u
workbench=$1
here=$(dirname "$0")
for tool in dbus-run-session xvfb-run /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
result=0
for language in zh en; do
    dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
        /usr/bin/python3 "$here/atspi_walk.py" "$workbench" "$language"
    status=$?
    [ "$status" -eq 77 ] && exit 77
    [ "$status" -ne 0 ] && result=1
done
exit $result
