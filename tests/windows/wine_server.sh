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
    # scripts/run-suites starts the server before CTest lists the tests.
    # Otherwise the servers of that listing must have gone first: -p
    # cannot start a second server.
    # The server and the prefix's services live on after this script: their
    # output goes to a file, or CTest would wait for them to close its pipe.
    log=$WINEPREFIX/wine_server.log
    status=0
    if [ "${QUASIDIR_WINE_SERVER:-}" != persistent ]; then
        "$wine_run" wineserver -w
        "$wine_run" wineserver -p >"$log" 2>&1 </dev/null || status=$?
    fi
    [ $status != 0 ] || "$wine_run" wineboot --init >>"$log" 2>&1 </dev/null || status=$?
    cat "$log"
    exit $status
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
