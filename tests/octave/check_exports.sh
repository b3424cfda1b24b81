#!/usr/bin/env bash
# Each Octave module given exports mexFunction and nothing else: the core,
# the adapter's pool and its mxCalloc and mxFree stay inside the module,
# where no other module's calls can reach them.
# Usage: check_exports.sh <module>...
set -euo pipefail
[ $# -gt 0 ] || { echo "check_exports: no module given" >&2; exit 2; }
status=0
for module in "$@"; do
    exports=$(nm -D --defined-only "$module" | awk '{print $NF}' | sort | tr '\n' ' ')
    if [ "$exports" = "mexFunction " ]; then
        echo "$module: exports mexFunction alone"
    else
        echo "FAILED: $module exports: $exports"
        status=1
    fi
done
exit $status
