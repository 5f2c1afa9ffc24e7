#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a shell example against the simulator: run_script_example.sh SIM CLI SCRIPT
set -u
sim=$1 cli=$2 script=$3

coproc SIM { exec "$sim" --exit-on-stdin-eof; }
read -r -t 10 line <&"${SIM[0]}" || { echo "the simulator did not start" >&2; exit 1; }

TORVANE_CLI=$cli bash "$script" "$line"
status=$?

# Closing its standard input ends the simulator.
exec {SIM[1]}>&-
wait "$SIM_PID"
exit $status
