#!/usr/bin/env bash
# The Wine server of the suites' prefix, as a CTest fixture. start: one
# server that stays when its last client leaves (-p), then the prefix made
# or updated; stop, after the last test: the server ended. Without it each
# program starts a server that exits as the program does, and on a busy
# machine the next program can find it still exiting ("a wine server seems
# to be running, but I cannot connect to it").
# Usage: wine_server.sh <wine-run> <prefix> start|stop
set -euo pipefail
wine_run=$1
export WINEPREFIX=$2
case $3 in
start)
    mkdir -p "$WINEPREFIX"
    # Exits 2 where the prefix's server runs already (scripts/run-suites
    # starts it before CTest lists the tests); wineboot fails if none does.
    "$wine_run" wineserver -p || echo "a Wine server of this prefix runs already"
    exec "$wine_run" wineboot --init
    ;;
stop)
    "$wine_run" wineserver -k || true
    # -k returns at once; wait until the server has gone.
    exec "$wine_run" wineserver -w
    ;;
*)
    echo "wine_server.sh: start or stop, not $3" >&2
    exit 2
    ;;
esac
