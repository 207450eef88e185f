#!/usr/bin/env bash
# The local backend listens on loopback, prints what a client needs (its API
# URL, the publishable key and where e-mail codes go) and answers its health
# check; an unknown argument stops it before it starts.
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
echo ok
