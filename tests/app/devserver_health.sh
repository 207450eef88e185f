#!/usr/bin/env bash
# The local backend listens on loopback, prints what a client needs (its API
# URL, the publishable key and where e-mail codes go) and answers its health
# check; an unknown argument or a missing value stops it before it starts;
# --help and --version answer without starting it; SIGTERM ends it cleanly.
set -u
bin="$1"
tmp=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null; rm -rf "$tmp"' EXIT
"$bin" --port 0 --data-dir "$tmp/data" >"$tmp/out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do grep -q 'One-time codes' "$tmp/out" && break; sleep 0.1; done
url=$(sed -n 's/.*API URL: *//p' "$tmp/out")
[ -n "$url" ] || { echo "FAIL: no API URL"; cat "$tmp/out"; exit 1; }
case "$url" in http://127.0.0.1:*) ;; *) echo "FAIL: not on loopback: $url"; exit 1;; esac
grep -q 'Publishable key: sb_publishable_zelkor_local' "$tmp/out" || { echo "FAIL: no publishable key"; cat "$tmp/out"; exit 1; }
grep -q "One-time codes: $tmp/data/one-time-codes.txt" "$tmp/out" || { echo "FAIL: no codes file"; cat "$tmp/out"; exit 1; }
body=$(curl -fsS "$url/health") || { echo "FAIL: health check"; exit 1; }
[ "$body" = '{"status":"ok"}' ] || { echo "FAIL: body $body"; exit 1; }
if grep -q "$(cat "$tmp/data/jwt-secret")" "$tmp/out"; then echo "FAIL: the signing secret was printed"; exit 1; fi
"$bin" --no-such-argument >/dev/null 2>&1 && { echo "FAIL: an unknown argument was accepted"; exit 1; }
missing=$("$bin" --port 2>&1) && { echo "FAIL: a missing value was accepted"; exit 1; }
case "$missing" in *"--port needs a value"*) ;; *) echo "FAIL: missing value not named: $missing"; exit 1;; esac
"$bin" --help | grep -q '^Usage: zelkor-devserver' || { echo "FAIL: --help"; exit 1; }
"$bin" --version | grep -Eq '^zelkor-devserver [0-9]+\.[0-9]+\.[0-9]+$' || { echo "FAIL: --version"; exit 1; }

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: still running 10 s after SIGTERM"; exit 1; }
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status after SIGTERM"; cat "$tmp/out"; exit 1; }
echo ok
