#!/usr/bin/env bash
# The local backend listens on loopback and answers its health check.
set -u
bin="$1"
tmp=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null; rm -rf "$tmp"' EXIT
"$bin" --port 0 --data-dir "$tmp/data" >"$tmp/out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do grep -q 'API URL' "$tmp/out" && break; sleep 0.1; done
url=$(sed -n 's/.*API URL: *//p' "$tmp/out")
[ -n "$url" ] || { echo "FAIL: no API URL"; cat "$tmp/out"; exit 1; }
case "$url" in http://127.0.0.1:*) ;; *) echo "FAIL: not on loopback: $url"; exit 1;; esac
body=$(curl -fsS "$url/health") || { echo "FAIL: health check"; exit 1; }
[ "$body" = '{"status":"ok"}' ] || { echo "FAIL: body $body"; exit 1; }
echo ok
