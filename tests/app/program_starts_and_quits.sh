#!/usr/bin/env bash
# The program starts under an X display, shows its main window (titled by
# its first section, "Today") and leaves with status 0 on SIGTERM. Without
# a display it says so in one sentence and leaves with status 1; --help
# and --version need none.
set -u
bin="$1"

env -u DISPLAY "$bin" --help | grep -q '^Usage: zelkor' || { echo "FAIL: --help without a display"; exit 1; }
env -u DISPLAY "$bin" --version | grep -Eq '^Zelkor [0-9]+\.[0-9]+\.[0-9]+$' || { echo "FAIL: --version without a display"; exit 1; }
for display in "" ":4093"; do
  said=$(DISPLAY="$display" "$bin" 2>&1 >/dev/null); status=$?
  [ "$status" -eq 1 ] || { echo "FAIL: status $status with DISPLAY='$display'"; exit 1; }
  [ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] || { echo "FAIL: more than one line with DISPLAY='$display': $said"; exit 1; }
  case "$said" in "Zelkor needs an X11 session"*) ;; *) echo "FAIL: with DISPLAY='$display' it said: $said"; exit 1;; esac
done

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no X display; scripts/test runs this under a virtual one"
  exit 77
fi
tmp=$(mktemp -d)
trap 'kill -9 "${pid:-0}" 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=xcb

"$bin" 2>"$tmp/log" &
pid=$!
# Generous limits: a sanitized build on a loaded machine takes seconds to
# start and to leave, and each loop ends as soon as its event is seen.
for _ in $(seq 1 1200); do
  grep -q 'main window shown' "$tmp/log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q 'main window shown' "$tmp/log" || { echo "FAIL: no window"; cat "$tmp/log"; exit 1; }
if command -v xdotool >/dev/null; then
  xdotool search --name '^Today$' >/dev/null || { echo "FAIL: no window titled Today"; exit 1; }
fi

kill -TERM "$pid"
for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: still running 60 s after SIGTERM"; exit 1; fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat "$tmp/log"; exit 1; }
grep -q '\[zelkor\] quitting' "$tmp/log" || { echo "FAIL: shutdown did not run"; exit 1; }
# The tray icon is shown with its first icon, never before it has one.
if grep -q 'No Icon set' "$tmp/log"; then echo "FAIL: the tray icon was shown without an icon"; exit 1; fi
echo "ok"
