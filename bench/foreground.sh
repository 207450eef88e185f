#!/usr/bin/env bash
# One foreground sample through our X11 seam against xprop run twice, in one
# run on a private virtual display; prints both and their ratio.
#   bench/foreground.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
exec "$root/scripts/test-session" "$build/bench/zelkor-bench-foreground" --benchmark_min_time=0.5
