#!/usr/bin/env bash
# The program starts under an X display, shows its main window titled
# "Zelkor", and leaves with status 0 on SIGTERM.
set -u
bin="$1"
if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no X display; scripts/test runs this under a virtual one"
  exit 77
fi
tmp=$(mktemp -d)
trap 'kill -9 "${pid:-0}" 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=xcb

"$bin" --version | grep -Eq '^Zelkor [0-9]+\.[0-9]+\.[0-9]+$' || { echo "FAIL: --version"; exit 1; }

"$bin" 2>"$tmp/log" &
pid=$!
for _ in $(seq 1 300); do
  grep -q 'main window shown' "$tmp/log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q 'main window shown' "$tmp/log" || { echo "FAIL: no window"; cat "$tmp/log"; exit 1; }
if command -v xdotool >/dev/null; then
  xdotool search --name '^Zelkor$' >/dev/null || { echo "FAIL: no window titled Zelkor"; exit 1; }
fi

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: still running 10 s after SIGTERM"; exit 1; fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat "$tmp/log"; exit 1; }
grep -q '\[zelkor\] quitting' "$tmp/log" || { echo "FAIL: shutdown did not run"; exit 1; }
echo "ok"
