#!/usr/bin/env bash
# Measures the program's time from start to its first window and its idle
# memory after two seconds, against a bare Qt window built alongside, run in
# pairs on the same machine, and prints the ratio of each pair's figures
# (median, min and max over the pairs). The window is waited for by X events
# (zelkor-window-wait watches the window manager's client list for a window
# of the started process), so nothing else runs while a program starts. Needs an X display with a window manager
# (scripts/test-session gives one).
#   bench/startup.sh <build-dir> [pairs]
set -euo pipefail
build="${1:-build}"
runs="${2:-5}"
[ -n "${DISPLAY:-}" ] || { echo "needs an X display"; exit 1; }
wait_tool="$build/bench/zelkor-window-wait"
[ -x "$wait_tool" ] || { echo "needs $wait_tool (built with bench/)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=xcb

# measure <binary>: prints "<ms to its first listed window> <idle RSS kB>";
# gives up when no window of it shows within 20 s.
measure() {
  local ms pid rss
  if ! read -r ms pid < <("$wait_tool" 20000 "$1" 2>"$tmp/out"); then
    echo "startup: $1 showed no window; its last words:" >&2
    tail -n 5 "$tmp/out" >&2
    exit 1
  fi
  sleep 2
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  # Not this shell's child: wait for it to go, a bounded while.
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$pid" 2>/dev/null || true
  echo "$ms $rss"
}

for i in $(seq 1 "$runs"); do
  read -r bare_ms bare_kb < <(measure "$build/bench/zelkor-bare-window") || exit 1
  read -r app_ms app_kb < <(measure "$build/zelkor") || exit 1
  echo "$app_ms $bare_ms" >>"$tmp/ms"
  echo "$app_kb $bare_kb" >>"$tmp/kb"
done

# report <what> <unit> <file of "program reference" pairs>
report() {
  awk -v what="$1" -v unit="$2" '
    { app[NR] = $1; bare[NR] = $2; ratio[NR] = $1 / ($2 > 0 ? $2 : 1) }
    function median(a, n,   i, j, t, s) {
      for (i = 1; i <= n; i++) s[i] = a[i]
      for (i = 2; i <= n; i++) for (j = i; j > 1 && s[j-1] > s[j]; j--) { t = s[j]; s[j] = s[j-1]; s[j-1] = t }
      return s[int((n + 1) / 2)] " " s[1] " " s[n]
    }
    END {
      split(median(ratio, NR), r, " "); split(median(app, NR), a, " "); split(median(bare, NR), b, " ")
      printf "%s (%d pairs): zelkor %s %s, bare Qt window %s %s (medians); ratio per pair %.2f (min %.2f, max %.2f)\n", what, NR, a[1], unit, b[1], unit, r[1], r[2], r[3]
    }' "$3"
}
report "start to first window" ms "$tmp/ms"
report "idle memory (RSS)" kB "$tmp/kb"
