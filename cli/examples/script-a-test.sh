#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Scripting a test with torvane-cli: set the speeds, move, wait for the stop by polling the
# status, read the position and compare it with the move.
#
#   script-a-test.sh PORT        (PORT: /dev/ttyUSB0, COM1, or the simulator's line)
#
# TORVANE_CLI names the program when it is not on the PATH.
set -eu

port=${1:?usage: script-a-test.sh PORT}
cli() { "${TORVANE_CLI:-torvane-cli}" --port "$port" "$@"; }

cli handshake
cli set-start-speed 1000
cli set-max-speed 20000
cli set-acceleration 80000
cli set-deceleration 80000
cli zero-absolute-position
cli move-relative 10000

# query-status --quiet prints 1 while the motor moves, 0 once it stands.
for _ in $(seq 100); do
    [ "$(cli --quiet query-status)" = 0 ] && break
    sleep 0.1
done

position=$(cli --quiet query-absolute-position)
if [ "$position" -ne 10000 ]; then
    echo "FAIL: the motor stands at $position, not at 10000" >&2
    exit 1
fi
echo "PASS: the motor stands at $position"
