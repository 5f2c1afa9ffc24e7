#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a text of the window has no finished translation, or a translation file no longer
# matches the sources: lupdate is run on a copy and must change nothing.
# Usage: check_translations.sh LUPDATE SOURCE_DIR TS_FILE... -- LUPDATE_OPTIONS...
set -euo pipefail
lupdate=$1
sources=$2
shift 2
ts_files=()
while [ "$1" != "--" ]; do
    ts_files+=("$1")
    shift
done
shift

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for ts in "${ts_files[@]}"; do
    copy="$scratch/$(basename "$ts")"
    cp "$ts" "$copy"
    "$lupdate" -silent "$@" "$sources" -ts "$copy"
    if ! cmp -s "$ts" "$copy"; then
        echo "$(basename "$ts") does not match the sources (run the update_translations target):"
        diff -u "$ts" "$copy" | head -60 || true
        status=1
    fi
    unfinished=$(grep -c 'type="unfinished"\|type="vanished"\|type="obsolete"' "$copy" || true)
    if [ "$unfinished" -ne 0 ]; then
        echo "$(basename "$ts"): $unfinished text(s) without a finished translation:"
        grep -B2 'type="unfinished"' "$copy" | grep '<source>' | head -40
        status=1
    fi
done
exit $status
