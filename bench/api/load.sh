#!/usr/bin/env bash
# Load on the API server with wrk: requests per second, p50 and p99 latency of GET /api/health and
# of a signed-in light route (GET /api/me) at 1, 16, 64 and 256 connections, then the same health
# load while 1,000 slow clients send their request heads one byte a second.
# Usage: bench/api/load.sh [path of the executable] [seconds per run]
set -euo pipefail

exe=${1:-build/Kestrane}
seconds=${2:-10}
for tool in wrk curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/apt/api.txt)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../serve_lib.sh"

serve_start
pids+=("$pid")

# Sign the first administrator in, accept the terms and change the password once.
sign_in_admin load-test-password-1
cookie=$(awk '$6 == "ks3_session" {print $7}' "$work/jar")
curl -sf -b "ks3_session=$cookie" "$base/api/me" >/dev/null || { echo "signed-in route does not answer"; exit 1; }

# run LABEL CONNECTIONS PATH [wrk options...]: one wrk run, summarised on one line.
run() {
  local label=$1 connections=$2 path=$3
  shift 3
  local threads=$((connections < 8 ? connections : 8))
  local out
  out=$(wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency "$@" "$base$path")
  local rps p50 p99 errors
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out" | tr '\n' ' ')
  printf '%-34s %5d conns  %12s req/s  p50 %9s  p99 %9s  %s\n' "$label" "$connections" "$rps" "$p50" "$p99" "${errors:-no errors}"
}

echo "server: $("$exe" version | head -1), $(nproc) cores, ${seconds}s per run"
for connections in 1 16 64 256; do
  run "GET /api/health" "$connections" /api/health
  run "GET /api/me (signed in)" "$connections" /api/me -H "Cookie: ks3_session=$cookie"
done

# 1,000 slow clients: each sends its head one byte a second and starts again when cut off.
cat >"$work/slow.py" <<'PY'
import socket, sys, time
port, count, duration = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
head = b"GET /api/health HTTP/1.1\r\nHost: x\r\nX-Pad: " + b"a" * 200 + b"\r\n\r\n"
socks = []
def connect():
    s = socket.socket(); s.setblocking(True); s.connect(("127.0.0.1", port)); s.setblocking(False)
    return [s, 0]
for _ in range(count):
    socks.append(connect())
end = time.time() + duration
cut = 0
while time.time() < end:
    for slot in socks:
        try:
            slot[0].send(head[slot[1]:slot[1] + 1]); slot[1] += 1
        except OSError:
            cut += 1; slot[0].close(); slot[:] = connect()
    time.sleep(1)
print(f"slow clients: {count} held open for {duration:.0f}s, {cut} cut off by the server's head deadline and reconnected")
PY
ulimit -n 4096 2>/dev/null || true
python3 "$work/slow.py" "$port" 1000 $((seconds + 15)) &
slow=$!
pids+=($slow)
sleep 3
run "GET /api/health, 1000 slow clients" 16 /api/health
run "GET /api/me, 1000 slow clients" 16 /api/me -H "Cookie: ks3_session=$cookie"
wait "$slow" || true
