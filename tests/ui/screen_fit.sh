#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window as it opens on the screens engineers have, at each scale, under an X server with
# the desktop's fonts (offscreen font metrics differ): tst_windowfit's fitsThisScreen on each.
# Skipped (77), with the reason, when no X server can be had here.
set -u
test_binary=$1
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
# libxkbcommon-x11 (under Qt's X11 platform) reads a key map name with strndup past its
# buffer's end without a terminating zero; the strict string check reports that library.
ASAN_OPTIONS=$(tr ':' '\n' <<<"${ASAN_OPTIONS:-}" | grep -v '^strict_string_checks' | paste -sd:)
export ASAN_OPTIONS QT_QPA_PLATFORM=xcb
result=0
for setting in "1366x768 1" "1024x768 1" "1920x1080 1" "1920x1080 1.25" "1920x1080 1.5" \
    "1920x1080 2"; do
    read -r screen scale <<<"$setting"
    # Each language under its own locale: the fonts chosen for it follow the locale.
    for language in "zh_CN.UTF-8 Chinese" "zh_CN.UTF-8 switched to English" \
        "en_US.UTF-8 English"; do
        read -r locale row <<<"$language"
        echo "== ${screen} at ${scale}: ${row}"
        LANGUAGE= LC_ALL=$locale QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 ${screen}x24" \
            "$test_binary" "fitsThisScreen:${row}" || result=1
    done
done
exit $result
