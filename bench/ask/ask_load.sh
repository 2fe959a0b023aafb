#!/usr/bin/env bash
# Load on POST /api/ask with wrk over a loaded table of 1,000,000 orders: p50 and p95 latency
# and requests per second of a question asked with built choices (the whole road: checked
# choices, written SQL, the run, the shaping, the stored question and answer, the activity
# entry) at 1, 8 and 32 connections, against the same SQL sent by the administrator (the peer:
# the query and the storing without the reading and shaping). Then the server's resident
# memory after about 10,000 more questions, and again after as many more, to show it levels.
# Usage: bench/ask/ask_load.sh [path of the executable] [seconds per run] [rows]
set -euo pipefail

exe=${1:-build/Kestrane}
seconds=${2:-10}
rows=${3:-1000000}
for tool in wrk curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/apt/api.txt)"; exit 1; }
done

work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../serve_lib.sh"

serve_start KS_MAX_UPLOAD_BYTES=$((512 << 20))
sign_in_admin load-test-password-1
cookie=$(awk '$6 == "ks3_session" {print $7}' "$work/jar")

python3 - "$work/orders.csv" "$rows" <<'PY'
import random, sys
random.seed(7)
regions = ["North", "South", "East", "West", "Central"]
statuses = ["shipped", "open", "cancelled", "returned"]
with open(sys.argv[1], "w") as out:
    out.write("order_date,region,status,amount\n")
    for i in range(int(sys.argv[2])):
        out.write("2025-%02d-%02d,%s,%s,%d\n" % (1 + i % 12, 1 + i % 28, regions[i % 5],
                                                statuses[i % 4], random.randint(1, 5000)))
PY
started=$(date +%s.%N)
# Sent in chunks: a declared length over 4 MB is refused with the request head, before the
# upload route's own limit applies (noted for the listener's owner).
load=$(curl -s -b "ks3_session=$cookie" -H "X-KS: 1" -H "Expect:" -H "Transfer-Encoding: chunked" -F "file=@$work/orders.csv" -F name=Orders "$base/api/files")
loaded=$(python3 -c "print(round($(date +%s.%N) - $started, 1))")
source_id=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["source"]["id"])' <<<"$load" 2>/dev/null) ||
  { echo "loading the file failed: $load"; exit 1; }
table=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["load"]["table"])' <<<"$load")
rm -f "$work/orders.csv"

choices="{\"table\":\"$table\",\"measures\":[{\"column\":\"amount\",\"agg\":\"sum\"}],\"groupings\":[{\"column\":\"region\"}],\"output\":\"ranking\"}"
ask="{\"question\":\"amount by region\",\"source_id\":$source_id,\"choices\":$choices,\"asked_by\":\"build\"}"
sql=$(curl -sf -b "ks3_session=$cookie" -H 'X-KS: 1' "$base/api/ask" --data "$ask" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["sql"])')
peer=$(python3 -c 'import json,sys; print(json.dumps({"sql": sys.argv[1], "source_id": int(sys.argv[2]), "question": "amount by region"}))' "$sql" "$source_id")

# A wrk script that posts one body and prints p50, p95 and the requests per second.
lua() {  # lua BODY-FILE
  cat <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["X-KS"] = "1"
wrk.headers["Cookie"] = "ks3_session=$cookie"
local f = io.open("$1") wrk.body = f:read("*a") f:close()
function done(summary, latency, requests)
  io.write(string.format("p50 %.1f ms  p95 %.1f ms  %.1f req/s  errors %d\n",
    latency:percentile(50) / 1000, latency:percentile(95) / 1000,
    summary.requests / (summary.duration / 1e6),
    summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.timeout))
end
LUA
}
printf '%s' "$ask" >"$work/ask.json"
printf '%s' "$peer" >"$work/peer.json"
lua "$work/ask.json" >"$work/ask.lua"
lua "$work/peer.json" >"$work/peer.lua"

run() {  # run LABEL CONNECTIONS SCRIPT
  local threads=$(($2 < 8 ? $2 : 8))
  printf '%-28s %3d conns  %s\n' "$1" "$2" \
    "$(wrk -t "$threads" -c "$2" -d "${seconds}s" --timeout 30s -s "$3" "$base/api/ask" | tail -1)"
}
rss() { awk '/VmRSS/ {printf "%.0f MB", $2 / 1024}' "/proc/$pid/status"; }

echo "server: $("$exe" version | head -1), $(nproc) cores, $rows rows loaded in ${loaded}s, ${seconds}s per run"
for connections in 1 8 32; do
  run "ask with choices" "$connections" "$work/ask.lua"
  run "same SQL (peer)" "$connections" "$work/peer.lua"
done

# calls N: N questions on 8 connections.
calls() {
  local each=$(($1 / 8)) callers=()
  for _ in $(seq 1 8); do
    (for _ in $(seq 1 "$each"); do
      curl -s -o /dev/null -b "ks3_session=$cookie" -H 'X-KS: 1' "$base/api/ask" --data @"$work/ask.json"
    done) &
    callers+=($!)
  done
  wait "${callers[@]}"
}
echo "memory after the runs: $(rss)"
calls 10000
echo "memory after 10,000 more questions: $(rss)"
calls 10000
echo "memory after 10,000 more again: $(rss)"
