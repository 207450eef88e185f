#!/usr/bin/env bash
# Measures the program's time from start to its first window and its idle
# memory after two seconds, against a bare Qt window built alongside, on the
# same machine in the same run, and prints the ratios. Needs an X display
# (scripts/test's virtual one, or run it under xvfb-run).
#   bench/startup.sh <build-dir> [runs]
set -euo pipefail
build="${1:-build}"
runs="${2:-5}"
command -v xdotool >/dev/null || { echo "needs xdotool (scripts/setup installs it)"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "needs an X display"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=xcb

# measure <binary> <window title>: prints "<ms to window> <idle RSS kB>";
# gives up when no such window shows within 20 s.
measure() {
  local start end pid rss
  start=$(date +%s%N)
  "$1" >"$tmp/out" 2>&1 &
  pid=$!
  # Poll finely: xdotool's own --sync waits in half-second steps.
  until xdotool search --name "^$2\$" >/dev/null 2>&1; do
    if [ $(( $(date +%s%N) - start )) -gt 20000000000 ] || ! kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null
      echo "startup: $1 showed no window titled \"$2\" (it ended, or 20 s passed); its last words:" >&2
      tail -n 5 "$tmp/out" >&2
      exit 1
    fi
    sleep 0.005
  done
  end=$(date +%s%N)
  sleep 2
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  echo "$(( (end - start) / 1000000 )) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for i in $(seq 1 "$runs"); do
  measure "$build/bench/zelkor-bare-window" BareWindow >>"$tmp/bare" || exit 1
  measure "$build/zelkor" Zelkor >>"$tmp/zelkor" || exit 1
done
bare_ms=$(cut -d' ' -f1 "$tmp/bare" | median); bare_kb=$(cut -d' ' -f2 "$tmp/bare" | median)
app_ms=$(cut -d' ' -f1 "$tmp/zelkor" | median); app_kb=$(cut -d' ' -f2 "$tmp/zelkor" | median)
echo "start to first window (median of $runs): zelkor ${app_ms} ms, bare Qt window ${bare_ms} ms, ratio $(awk -v a="$app_ms" -v b="$bare_ms" 'BEGIN {printf "%.2f", a / (b > 0 ? b : 1)}')"
echo "idle memory (RSS):                     zelkor ${app_kb} kB, bare Qt window ${bare_kb} kB, ratio $(awk -v a="$app_kb" -v b="$bare_kb" 'BEGIN {printf "%.2f", a / b}')"
