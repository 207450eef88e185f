#!/usr/bin/env bash
# The running program measured from outside, signed in to a local backend:
#  - one change of the active window, made by the window manager
#    (xdotool windowactivate --sync among client windows), as the program's
#    tracker sees it: the program's CPU and what it adds to the X server's,
#    against the xprop pair (the active window, then its class and title)
#    run on the same display in the same run;
#  - idle with a live session (started as the phone would): the program's
#    CPU, wake-ups and requests over a quiet stretch, against a bare Qt
#    window idling beside it.
# CPU is each process's on-CPU time from /proc (every thread, in
# nanoseconds); the xprop pair's is what its processes used. The program's
# idle rate is taken off its figure per change. Needs an X display with a
# window manager and a Secret Service (scripts/test-session gives both).
#   bench/wired.sh <build-dir> [client windows] [activations] [idle seconds]
#   ZELKOR_PERF_OUT=<file>  records the program's profile (perf record -g)
#                           over the window changes into that file
#   ZELKOR_IDLE_THREADS=1   prints the program's wake-ups while idle by thread
set -euo pipefail
build="${1:-build}"
windows="${2:-33}"
changes="${3:-60}"
idle="${4:-60}"
[ -n "${DISPLAY:-}" ] || { echo "needs an X display"; exit 1; }
for tool in xdotool xprop xmessage curl jq; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
wait_tool="$build/bench/zelkor-window-wait"
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do
    for _ in $(seq 1 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$p" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=xcb

# On-CPU nanoseconds of every thread of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
# Context switches of every thread: each is a wake-up or a preemption.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { printf "%d", s }'
}
now_ns() { date +%s%N; }
# The CPU seconds (user and system) this shell's finished children used; run
# in this shell, not a subshell, which would count only its own.
children_cpu() {
  times >"$tmp/times"
  children=$(sed -n 2p "$tmp/times" | sed 's/[ms]/ /g' | awk '{ printf "%.3f", $1 * 60 + $2 + $3 * 60 + $4 }')
}

# The X server of this display.
display="${DISPLAY%%.*}"
xserver="${ZELKOR_X_SERVER_PID:-}"
if [ -z "$xserver" ]; then
  for p in /proc/[0-9]*; do
    tr '\0' '\n' <"$p/cmdline" 2>/dev/null | head -n1 | grep -qE '(^|/)(Xvfb|Xorg|X)$' || continue
    tr '\0' '\n' <"$p/cmdline" 2>/dev/null | grep -qx -- "$display" && xserver="${p#/proc/}"
  done
fi
[ -n "$xserver" ] || { echo "the X server's process was not found"; exit 1; }

# A local backend and a signed-in user whose session the program picks up
# from its data folder (and moves into the keyring).
export ZELKOR_DEVSERVER_ADMIN_KEY
ZELKOR_DEVSERVER_ADMIN_KEY=$(head -c 32 /dev/urandom | base64 | tr -d '/+=\n')
"$build/zelkor-devserver" --port 0 --data-dir "$tmp/backend" >"$tmp/backend.out" 2>"$tmp/backend.log" &
pids+=($!)
for _ in $(seq 1 100); do grep -q 'One-time codes:' "$tmp/backend.out" && break; sleep 0.1; done
url=$(sed -n 's/.*API URL: *//p' "$tmp/backend.out")
codes=$(sed -n 's/.*One-time codes: *//p' "$tmp/backend.out")
[ -n "$url" ] || { echo "the local backend did not start"; exit 1; }
key=sb_publishable_zelkor_local
email=bench@example.com
post() { curl -sf -X POST "$url$1" -H "apikey: $key" -H "Authorization: Bearer $key" -H 'Content-Type: application/json' -d "$2"; }
post /auth/v1/otp "{\"email\":\"$email\",\"create_user\":true}" >/dev/null
code=$(awk -F'\t' -v e="$email" '$2 == e { c = $3 } END { print c }' "$codes")
post /auth/v1/verify "{\"type\":\"email\",\"email\":\"$email\",\"token\":\"$code\"}" >"$tmp/verify.json"
mkdir -p "$XDG_DATA_HOME/QELDesktop"
jq '{accessToken: .access_token, refreshToken: .refresh_token, expiresAt: .expires_at, userId: .user.id, email: (.user.email // "")}' \
  "$tmp/verify.json" >"$XDG_DATA_HOME/QELDesktop/session.json"
chmod 600 "$XDG_DATA_HOME/QELDesktop/session.json"
export ZELKOR_BACKEND_URL="$url"
user_id=$(jq -r .user.id "$tmp/verify.json")
token=$(jq -r .access_token "$tmp/verify.json")
commitment=$(curl -sf -X POST "$url/admin/v1/rows/commitments" -H "x-admin-key: $ZELKOR_DEVSERVER_ADMIN_KEY" -H 'Content-Type: application/json' \
  -d "{\"user_id\":\"$user_id\",\"rows\":[{\"data\":{\"title\":\"Draft the report\",\"outcomeStatement\":\"Draft the quarterly report\",\"status\":\"scheduled\",\"plannedDate\":\"$(date -u +%F)\",\"plannedMinutes\":60}}]}" | jq -r '.[0].id')
[ -n "$commitment" ] && [ "$commitment" != null ] || { echo "the local backend took no commitment"; exit 1; }

# Client windows to switch among.
ids=()
for i in $(seq 1 "$windows"); do
  xmessage -name "client$i" -title "Client window $i" "window $i" >/dev/null 2>&1 &
  pids+=($!)
done
for _ in $(seq 1 200); do
  mapfile -t ids < <(xdotool search --name '^Client window [0-9]+$' 2>/dev/null || true)
  [ "${#ids[@]}" -ge "$windows" ] && break
  sleep 0.05
done
[ "${#ids[@]}" -ge "$windows" ] || { echo "only ${#ids[@]} of $windows client windows showed"; exit 1; }

# activate <count>: switches among the client windows, each change made by
# the window manager and left 0.4 s to settle (the tracker waits 0.2 s).
activate() {
  for n in $(seq 1 "$1"); do
    xdotool windowactivate --sync "${ids[$(( n % ${#ids[@]} ))]}" 2>/dev/null || true
    sleep 0.4
  done
}

# 1. The activations alone: what the window manager and the X server spend.
activate 3
x0=$(cpu_ns "$xserver")
activate "$changes"
x_alone=$(( ($(cpu_ns "$xserver") - x0) / changes ))

# 2. The xprop pair: its processes and what it costs the X server.
children_cpu
c0=$children
x0=$(cpu_ns "$xserver")
for n in $(seq 1 "$changes"); do
  active=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//')
  xprop -id "$active" _NET_WM_PID WM_CLASS _NET_WM_NAME WM_NAME >/dev/null
done
x_xprop=$(( ($(cpu_ns "$xserver") - x0) / changes ))
children_cpu
c1=$children
xprop_ns=$(awk -v a="$c0" -v b="$c1" -v n="$changes" 'BEGIN { printf "%d", (b - a) * 1e9 / n }')

# 3. The program, signed in, beside a bare Qt window.
read -r _ program < <("$wait_tool" 30000 "$build/zelkor" 2>"$tmp/program.log") || { echo "the program showed no window"; tail -n 5 "$tmp/program.log"; exit 1; }
pids+=("$program")
read -r _ bare < <("$wait_tool" 30000 "$build/bench/zelkor-bare-window" 2>/dev/null) || { echo "the bare window did not show"; exit 1; }
pids+=("$bare")
curl -sf -X POST "$url/functions/v1/brain" -H "apikey: $key" -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
  -d "{\"action\":\"start_session\",\"dayKey\":\"$(date -u +%F)\",\"tzOffsetMinutes\":0,\"commitmentId\":\"$commitment\",\"device\":\"phone\"}" >/dev/null ||
  { echo "the session did not start"; exit 1; }
sleep 20 # sign-in, first reads, the session picked up and the first presence beat
grep -q '\[status\] live session' "$tmp/program.log" || { echo "the program did not pick up the live session"; tail -n 5 "$tmp/program.log"; exit 1; }
requests() { grep -c ' ms$' "$tmp/backend.log" || true; }
# Each thread's name, on-CPU nanoseconds and context switches.
thread_switches() {
  for t in /proc/"$1"/task/*; do
    awk -v name="$(cat "$t/comm" 2>/dev/null | tr ' ' '_')" -v id="${t##*/}" -v cpu="$(awk '{ print $1 }' "$t/schedstat" 2>/dev/null)" \
      '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { printf "%s %s %d %d\n", id, name, cpu, s }' "$t/status" 2>/dev/null
  done
}
[ -z "${ZELKOR_IDLE_THREADS:-}" ] || thread_switches "$program" >"$tmp/threads0"
p0=$(cpu_ns "$program"); b0=$(cpu_ns "$bare"); x0=$(cpu_ns "$xserver"); w0=$(switches "$program"); r0=$(requests); t0=$(now_ns)
sleep "$idle"
if [ -n "${ZELKOR_IDLE_THREADS:-}" ]; then
  thread_switches "$program" >"$tmp/threads1"
  awk -v s="$idle" 'NR == FNR { cpu[$1] = $3; before[$1] = $4; next }
    { n = $4 - before[$1]; c = $3 - cpu[$1]; if (n > 0) printf "  %6.2f wake-ups a second  %.4f%% of a core  %s %s\n", n / s, 100 * c / (s * 1e9), $1, $2 }' \
    "$tmp/threads0" "$tmp/threads1" | sort -rn
fi
p1=$(cpu_ns "$program"); b1=$(cpu_ns "$bare"); x1=$(cpu_ns "$xserver"); w1=$(switches "$program"); r1=$(requests); t1=$(now_ns)
awk -v p=$((p1 - p0)) -v b=$((b1 - b0)) -v x=$((x1 - x0)) -v w=$((w1 - w0)) -v r=$((r1 - r0)) -v t=$((t1 - t0)) 'BEGIN {
  printf "idle, signed in, a live session, %.0f s: zelkor %.3f%% of a core, %.1f wake-ups a second, %d requests; bare Qt window %.3f%%; X server %.3f%%; against the bare window: %.3g\n",
    t / 1e9, 100 * p / t, w * 1e9 / t, r, 100 * b / t, 100 * x / t, (b > 0 ? p / b : 0) }'
idle_rate=$(awk -v p=$((p1 - p0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.6f", p / t }')
idle_wakes=$(awk -v w=$((w1 - w0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.9f", w / t }')
x_idle_rate=$(awk -v x=$((x1 - x0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.6f", x / t }')

# 4. The activations again, the program tracking them.
activate 3
if [ -n "${ZELKOR_PERF_OUT:-}" ]; then
  perf record -g -o "$ZELKOR_PERF_OUT" -p "$program" >/dev/null 2>&1 &
  perf_pid=$!
  sleep 1
fi
p0=$(cpu_ns "$program"); x0=$(cpu_ns "$xserver"); w0=$(switches "$program"); t0=$(now_ns)
activate "$changes"
p1=$(cpu_ns "$program"); x1=$(cpu_ns "$xserver"); w1=$(switches "$program"); t1=$(now_ns)
if [ -n "${perf_pid:-}" ]; then kill -INT "$perf_pid"; wait "$perf_pid" || true; fi
awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v n="$changes" -v ir="$idle_rate" -v xr="$x_idle_rate" -v xa="$x_alone" \
  -v xp="$xprop_ns" -v xpx="$x_xprop" -v w="$windows" -v s=$((w1 - w0)) -v iw="$idle_wakes" 'BEGIN {
  prog = (p - ir * t) / n; if (prog < 0) prog = 0
  wakes = (s - iw * t) / n; if (wakes < 0) wakes = 0
  xadd = (x - xr * t) / n - xa; if (xadd < 0) xadd = 0
  ref = xp + xpx
  printf "one window change, %d client windows, %d changes: zelkor %.0f us, %.1f context switches, X server +%.0f us (%.0f us with no program); xprop pair %.0f us (+%.0f us X server)\n", w, n, prog / 1e3, wakes, xadd / 1e3, xa / 1e3, xp / 1e3, xpx / 1e3
  printf "xprop pair against one window change in the running program, total CPU, %d client windows: %.3g\n", w, ((prog + xadd) > 0 ? ref / (prog + xadd) : 0) }'
